#pragma once

#include "core/utils/json.h"

#include <QString>

// A network printer of the branch that serves the kitchen or the bar.
struct PrinterInfo {
    QString id;
    QString name;
    QString ipAddress;
    QString model = QStringLiteral("tm-m30");
    int port = 9100;

    static PrinterInfo fromJson(JsonValue json);
    Json toJson() const;

    bool operator==(const PrinterInfo &) const = default;
};
