/*
 * Maps printer models to their storage strings and back, with the TM-M30 as the fallback in both
 * directions.
 */
#include "core/services/printing/printer_model.h"

PrinterModel printerModelFromStorageValue(const std::optional<QString> &value) {
    if (!value)
        return PrinterModel::tmM30;
    // The comparison is exact, so "TM-M20II" in capitals or with a trailing space ends up as the
    // TM-M30.
    if (*value == QLatin1String("tm-m20ii"))
        return PrinterModel::tmM20II;
    if (*value == QLatin1String("tm-t88vii"))
        return PrinterModel::tmT88VII;
    if (*value == QLatin1String("generic-escpos"))
        return PrinterModel::genericEscpos;
    return PrinterModel::tmM30;
}

QString printerModelStorageValue(PrinterModel model) {
    switch (model) {
    case PrinterModel::tmM20II:
        return QStringLiteral("tm-m20ii");
    case PrinterModel::tmT88VII:
        return QStringLiteral("tm-t88vii");
    case PrinterModel::genericEscpos:
        return QStringLiteral("generic-escpos");
    case PrinterModel::tmM30:
        break;
    }
    return QStringLiteral("tm-m30");
}
