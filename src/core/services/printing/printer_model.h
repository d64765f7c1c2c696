#pragma once

#include <QString>
#include <optional>

// The receipt printer models, in their stored index order. The storage strings are shared by the
// local preference and the "model" key of the backend's printer records.
enum class PrinterModel { tmM30 = 0, tmM20II = 1, tmT88VII = 2, genericEscpos = 3 };

// "tm-m20ii", "tm-t88vii" and "generic-escpos" give their models; anything else, a missing value
// included, is the TM-M30 (the model most branches run).
PrinterModel printerModelFromStorageValue(const std::optional<QString> &value);
QString printerModelStorageValue(PrinterModel model);
