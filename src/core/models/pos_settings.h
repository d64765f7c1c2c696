#pragma once

#include "core/models/printer_info.h"
#include "core/utils/json.h"

#include <QString>
#include <optional>

// How a branch's sent orders reach kitchen and bar: the kitchen monitor, network printers or both.
struct POSSettings {
    std::optional<QString> id;
    QString branchId;
    bool monitorEnabled = true;
    std::optional<QString> orderOutputMode;
    std::optional<PrinterInfo> kitchenPrinter;
    std::optional<PrinterInfo> barPrinter;

    // True for the stand-in that a failed load returns. Screens treat it like real settings
    // (orders go to the monitor), but background work must not take "no printer" at face value
    // from it: the branch may well have printers that could not be read. Never written by toJson.
    bool isFallback = false;

    static POSSettings fromJson(JsonValue json);
    // Monitor on, nothing else; `branchId` as the caller gave it.
    static POSSettings fallback(const QString &branchId);
    Json toJson() const;
};
