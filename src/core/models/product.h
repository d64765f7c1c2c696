#pragma once

#include "core/models/side_group.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A sellable article of the catalogue.
struct Product {
    QString id;
    QString name;
    std::optional<QString> shortLabel; // shown on the tile instead of the name when set
    double price = 0;
    double tax = 0;
    QString category;
    bool isDepositArticle = false;
    std::optional<QString> depositKind; // "return" marks a deposit return
    std::optional<QString> depositProductId;
    std::optional<int> depositQuantity; // per unit; absent means one
    bool isActive = true;
    std::optional<QStringList> sides;
    std::optional<QList<SideGroup>> sideGroups;
    std::optional<QString> image;
    std::optional<QString> description;
    bool isPriceFlexible = false;

    bool hasSides() const { return sides && !sides->isEmpty(); }

    static Product fromJson(JsonValue json);
    // Writes neither the side ids nor the side groups, only whether there are sides.
    Json toJson() const;
    bool operator==(const Product &) const = default;
};
