#pragma once

#include "core/utils/json.h"
#include "core/utils/sparse_optional.h"

#include <QList>
#include <QString>
#include <optional>

// A table or seat of the branch with its place on the floor plan and the pre-order placed on it.
struct Seat {
    QString id;   // "/seat/<key>"
    QString name; // shown on the map
    bool active = true;
    QString section; // id of its Section
    std::optional<int> position;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<QString> shape; // "circle" or "rectangle"; absent means circle
    std::optional<QString> size;  // "small", "large", otherwise normal
    std::optional<double> width;  // extent of a rectangular table in table units
    std::optional<double> height;
    std::optional<double> rotation; // degrees
    // The pre-order placed on the seat: few seats have one.
    SparseOptional<QString> preOrderId;
    SparseOptional<QString> preOrderStatus;
    SparseOptional<QString> preOrderScheduledFor;
    std::optional<int> preOrderItemCount;
    SparseOptional<QList<Json>> preOrderItems; // plain JSON objects
    SparseOptional<QString> preOrderNotes;
    SparseOptional<QString> preOrderCustomerId;
    SparseOptional<QString> preOrderSeatId;
    SparseOptional<QString> preOrderCreatedAt;

    // Also checks the special-order keys the backend sends beside the seat: they are not kept,
    // but one of the wrong type fails the seat like any other key.
    static Seat fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const Seat &) const = default;
};
