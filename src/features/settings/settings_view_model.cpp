/*
 * Turns branch details, typed port texts and asynchronous values into what the settings screen
 * displays. Branch JSON is read leniently: a field of the wrong type counts as missing and does
 * not fail the whole printer. The panel settles branch, error and loading first and parses the
 * details only afterwards, so each early return stands for one "kind". The printer tests use the
 * same parsing and port rules, so a change here also changes where a test print goes.
 */
#include "features/settings/settings_view_model.h"

#include "core/error/caught_error_text.h"

namespace SettingsViewModel {

namespace {

const QString dash = QStringLiteral("—");

// A missing key, a value that is not a string and an empty string all give none, so callers can
// fall back with value_or. A text of blanks alone is kept.
std::optional<QString> textOf(const Json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>());
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QVariantMap tile(const char *kind, const QString &title, const QString &text) {
    return {{QStringLiteral("kind"), QString::fromLatin1(kind)},
            {QStringLiteral("title"), title},
            {QStringLiteral("text"), text}};
}

} // namespace

QString modelLabel(PrinterModel model) {
    switch (model) {
    case PrinterModel::tmM20II:
        return QStringLiteral("TM-M20II");
    case PrinterModel::tmT88VII:
        return QStringLiteral("TM-T88VII");
    case PrinterModel::genericEscpos:
        return QStringLiteral("Generischer ESC/POS");
    case PrinterModel::tmM30:
        break;
    }
    return QStringLiteral("TM-M30");
}

// Built from modelLabel, so the list and a single label cannot differ. A new model must be added
// here by hand, as no switch covers this list.
QStringList modelLabels() {
    return {modelLabel(PrinterModel::tmM30), modelLabel(PrinterModel::tmM20II),
            modelLabel(PrinterModel::tmT88VII), modelLabel(PrinterModel::genericEscpos)};
}

std::optional<int> storablePort(const QString &text) {
    bool isNumber = false;
    // toInt reports failure for an empty text, for "91a" and for numbers too large for an int. So
    // " 9100 " gives 9100, while "0" and "65536" parse but fail the range test.
    const int port = text.trimmed().toInt(&isNumber);
    if (!isNumber || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

int testPort(const QString &text) {
    bool isNumber = false;
    const int port = text.trimmed().toInt(&isNumber);
    // The flag, not the value, decides on the fallback, because toInt also returns 0 on failure:
    // "abc" gives 9100, but a typed "0" stays 0.
    return isNumber ? port : 9100;
}

std::optional<BackendPrinter> backendPrinterOf(const std::optional<Json> &branchDetails) {
    if (!branchDetails || !branchDetails->is_object())
        return std::nullopt;
    const auto entry = branchDetails->find("printer");
    if (entry == branchDetails->end() || !entry->is_object())
        return std::nullopt;
    BackendPrinter printer;
    printer.name = textOf(*entry, "name");
    printer.ipAddress = textOf(*entry, "ipAddress");
    // A port sent as the string "9200" is not a JSON number, so the default of 9100 stays.
    if (const auto port = entry->find("port"); port != entry->end() && port->is_number())
        printer.port = static_cast<int>(port->get<double>());
    // Read without textOf, so an empty model text remains a value here and does not become none.
    if (const auto model = entry->find("model"); model != entry->end() && model->is_string())
        printer.model = QString::fromStdString(model->get<std::string>());
    return printer;
}

QVariantMap backendPrinterPanel(const std::optional<QString> &branchId,
                                const AsyncValue<std::optional<Json>> &details) {
    if (!branchId || branchId->isEmpty())
        return tile("noBranch", QStringLiteral("Kein Standort ausgewählt"),
                    QStringLiteral("Bitte zuerst einen Standort wählen, damit die "
                                   "Backend-Drucker-Konfiguration geladen werden kann."));
    // Errors are tested before data, so a value that carries both shows the error.
    if (details.hasError())
        return tile("error", QStringLiteral("Standort-Daten konnten nicht geladen werden"),
                    caughtErrorText(details.error));
    if (!details.hasData())
        return {{QStringLiteral("kind"), QStringLiteral("loading")}};
    // The data is an optional inside an optional: the outer one says that the load has finished,
    // the inner one whether there are details.
    const std::optional<BackendPrinter> printer = backendPrinterOf(*details.data);
    if (!printer)
        return tile("noPrinter", QStringLiteral("Im Standort ist kein Drucker hinterlegt"),
                    QStringLiteral("Bitte im Backoffice einen Default-Drucker für diesen Standort zuweisen."));
    // The double dereference relies on the check above: a printer is found only if the inner
    // optional holds a JSON object.
    const std::optional<QString> branchName = textOf(**details.data, "name");
    return {{QStringLiteral("kind"), QStringLiteral("printer")},
            {QStringLiteral("header"), QStringLiteral("Backend-Drucker (") +
                                           branchName.value_or(QStringLiteral("Standort")) + QLatin1Char(')')},
            {QStringLiteral("name"), printer->name.value_or(dash)},
            {QStringLiteral("ipAddress"), printer->ipAddress.value_or(dash)},
            {QStringLiteral("port"), QString::number(printer->port)},
            {QStringLiteral("model"), printer->model ? modelLabel(printerModelFromStorageValue(printer->model))
                                                     : QStringLiteral("TM-M30 (Default)")}};
}

QVariantMap deviceSwitchRow(const AsyncValue<bool> &value) {
    // Loading is tested first here, unlike in the panel above, so a reload hides an earlier value
    // or error until it ends.
    if (value.isLoading)
        return {{QStringLiteral("kind"), QStringLiteral("loading")}};
    if (value.hasError()) {
        // A prepared error text takes precedence; the caught exception is put into words only when
        // that text is empty.
        const QString text = value.errorText.isEmpty() ? caughtErrorText(value.error) : value.errorText;
        return {{QStringLiteral("kind"), QStringLiteral("error")},
                {QStringLiteral("errorText"), QStringLiteral("Fehler beim Laden: ") + text}};
    }
    // A finished load without a value shows the switch as off.
    return {{QStringLiteral("kind"), QStringLiteral("value")},
            {QStringLiteral("on"), value.data.value_or(false)}};
}

} // namespace SettingsViewModel
