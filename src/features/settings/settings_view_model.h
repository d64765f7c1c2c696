#pragma once

#include "core/services/printing/printer_model.h"
#include "core/utils/async_value.h"
#include "core/utils/json.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// What the settings screen shows, as pure functions of its data: the model labels, the port
// rules, the backend printer panel and the device switch rows. The state hands the results to
// QML, which only lays them out.
namespace SettingsViewModel {

// "TM-M30", "TM-M20II", "TM-T88VII", "Generischer ESC/POS", in the models' order.
QString modelLabel(PrinterModel model);
QStringList modelLabels();

// The port typed for storing: a whole number from 1 to 65535 (blanks around it allowed), else none.
std::optional<int> storablePort(const QString &text);
// The port typed for a test print or a drawer kick: the whole number, else 9100; no range test
// (a printer that is not there says so).
int testPort(const QString &text);

// The branch's default printer as the backend describes it ("printer" of the branch details).
struct BackendPrinter {
    std::optional<QString> name;
    std::optional<QString> ipAddress; // none when missing or empty
    int port = 9100;                  // any JSON number, fraction cut off; 9100 when missing
    std::optional<QString> model;     // the model text, none when missing
};
// None when the details are none or hold no printer object.
std::optional<BackendPrinter> backendPrinterOf(const std::optional<Json> &branchDetails);

// The backend printer panel: {"kind": "noBranch" | "loading" | "error" | "noPrinter" | "printer"}
// with the tile's "title" and "text", or the printer's "header", "name", "ipAddress", "port" and
// "model" texts.
QVariantMap backendPrinterPanel(const std::optional<QString> &branchId,
                                const AsyncValue<std::optional<Json>> &details);

// A device switch row: {"kind": "loading" | "error" | "value", "errorText", "on"}.
QVariantMap deviceSwitchRow(const AsyncValue<bool> &value);

} // namespace SettingsViewModel
