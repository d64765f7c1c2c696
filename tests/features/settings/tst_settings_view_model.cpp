// What the settings screen shows, as tables: the backend printer panel for the branch details
// the backend sends, the port rule of "Speichern" and the device switch rows.
#include "core/network/app_error.h"
#include "features/settings/settings_view_model.h"

#include <QTest>

namespace tst_settings_view_model {

namespace {
// Builds a finished load. With a null pointer the data is present but holds no JSON, which the
// panel must tell from a load still running: the first gives "noPrinter", the second "loading".
AsyncValue<std::optional<Json>> loaded(const char *json) {
    AsyncValue<std::optional<Json>> value;
    if (json)
        value.data = std::optional<Json>(Json::parse(json));
    else
        value.data = std::optional<Json>(); // the provider's none after a failed load
    return value;
}
} // namespace

class TestSettingsViewModel : public QObject {
    Q_OBJECT

private slots:
    // An empty branchId stands for no branch at all. The expected map lists only the keys a row
    // cares about; the test does not look at further keys of the panel.
    void backendPrinterPanel_data() {
        QTest::addColumn<QString>("branchId");
        QTest::addColumn<QString>("details"); // "loading", "none" or JSON
        QTest::addColumn<QVariantMap>("expected");
        // The load state is "loading" here too, yet the panel must say that no branch is chosen:
        // without a branch there is nothing to wait for, so that question comes first.
        QTest::newRow("no branch") << "" << "loading"
                                   << QVariantMap{{"kind", "noBranch"}, {"title", "Kein Standort ausgewählt"}};
        QTest::newRow("loading") << "/branch/mitte" << "loading" << QVariantMap{{"kind", "loading"}};
        QTest::newRow("failed load") << "mitte" << "none"
                                     << QVariantMap{{"kind", "noPrinter"},
                                                    {"title", "Im Standort ist kein Drucker hinterlegt"}};
        QTest::newRow("no printer") << "mitte" << "{\"name\": \"Mitte\"}" << QVariantMap{{"kind", "noPrinter"}};
        QTest::newRow("printer null") << "mitte" << "{\"printer\": null}" << QVariantMap{{"kind", "noPrinter"}};
        // JSON numbers are doubles, so 9100.0 must be shown as "9100" without decimals. The model
        // is recognised whatever its case and shown by its label: "tm-t88vii" becomes "TM-T88VII".
        QTest::newRow("whole printer")
            << "mitte"
            << "{\"name\": \"Mitte\", \"printer\": {\"name\": \"Theke\", \"ipAddress\": \"10.0.0.8\", "
               "\"port\": 9100.0, \"model\": \"tm-t88vii\"}}"
            << QVariantMap{{"kind", "printer"}, {"header", "Backend-Drucker (Mitte)"}, {"name", "Theke"},
                           {"ipAddress", "10.0.0.8"}, {"port", "9100"}, {"model", "TM-T88VII"}};
        QTest::newRow("bare printer")
            << "mitte" << "{\"printer\": {}}"
            << QVariantMap{{"header", "Backend-Drucker (Standort)"}, {"name", "—"}, {"ipAddress", "—"},
                           {"port", "9100"}, {"model", "TM-M30 (Default)"}};
        // An empty name or address counts like an absent one. The port is cut and not rounded, so
        // 9101.9 gives "9101". A model that is present but unknown shows plain "TM-M30", while an
        // absent one is marked "(Default)" in the row above.
        QTest::newRow("odd values")
            << "mitte" << "{\"name\": \"\", \"printer\": {\"port\": 9101.9, \"model\": \"xyz\", \"ipAddress\": \"\"}}"
            << QVariantMap{{"header", "Backend-Drucker (Standort)"}, {"ipAddress", "—"}, {"port", "9101"},
                           {"model", "TM-M30"}};
    }
    void backendPrinterPanel() {
        QFETCH(QString, branchId);
        QFETCH(QString, details);
        QFETCH(QVariantMap, expected);
        AsyncValue<std::optional<Json>> value;
        if (details == "none")
            value = loaded(nullptr);
        else if (details != "loading")
            value = loaded(qPrintable(details));
        else
            value.isLoading = true;
        const QVariantMap panel = SettingsViewModel::backendPrinterPanel(
            branchId.isEmpty() ? std::nullopt : std::optional<QString>(branchId), value);
        // Looks up each expected key in the panel. A key the panel lacks yields an invalid
        // QVariant, which differs from the expected text, so a lost entry fails as well as a wrong
        // one.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(panel.value(it.key()), it.value());
    }

    void backendPrinterPanelOnError() {
        AsyncValue<std::optional<Json>> value;
        value.error = std::make_exception_ptr(AppError(QStringLiteral("kaputt")));
        const QVariantMap panel = SettingsViewModel::backendPrinterPanel(QStringLiteral("mitte"), value);
        QCOMPARE(panel.value("kind"), QVariant("error"));
        QCOMPARE(panel.value("title"), QVariant("Standort-Daten konnten nicht geladen werden"));
        QCOMPARE(panel.value("text"), QVariant("Exception: kaputt"));
    }

    // Saving takes a whole number from 1 to 65535, with blanks around it ignored. The rows sit on
    // both sides of each limit, and the last one is too large for an integer, so it must be
    // refused and not wrap round into the range.
    void storablePort_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port"); // 0: refused
        QTest::newRow("9100 with blanks") << " 9100 " << 9100;
        QTest::newRow("lowest") << "1" << 1;
        QTest::newRow("highest") << "65535" << 65535;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("too high") << "65536" << 0;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("word") << "abc" << 0;
        QTest::newRow("decimal") << "91.5" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("huge") << "99999999999999999999" << 0;
    }
    void storablePort() {
        QFETCH(QString, text);
        QFETCH(int, port);
        // Zero can stand for "refused" because it is itself outside the range, so no accepted port
        // is mistaken for a refusal.
        QCOMPARE(SettingsViewModel::storablePort(text).value_or(0), port);
    }

    // A test print takes any whole number ("abc" prints to 9100, though saving it is refused).
    void testPort_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port");
        QTest::newRow("typed") << " 9101 " << 9101;
        QTest::newRow("word") << "abc" << 9100;
        QTest::newRow("empty") << "" << 9100;
        QTest::newRow("out of range, as typed") << "70000" << 70000;
    }
    void testPort() {
        QFETCH(QString, text);
        QFETCH(int, port);
        // No range applies here, unlike in storablePort(): "70000" comes back as 70000. Only text
        // that is no whole number, the empty text included, turns into 9100.
        QCOMPARE(SettingsViewModel::testPort(text), port);
    }

    // Takes one value through its three states. The error and value rows are compared as whole
    // maps, so a key left over from another state would fail. The error row shows the readable
    // errorText behind its prefix and not the "x" of the exception.
    void deviceSwitchRow() {
        AsyncValue<bool> value;
        value.isLoading = true;
        QCOMPARE(SettingsViewModel::deviceSwitchRow(value).value("kind"), QVariant("loading"));
        value.isLoading = false;
        value.error = std::make_exception_ptr(AppError(QStringLiteral("x")));
        value.errorText = QStringLiteral("Geräteeinstellungen konnten nicht gelesen werden");
        QCOMPARE(SettingsViewModel::deviceSwitchRow(value),
                 (QVariantMap{{"kind", "error"},
                              {"errorText", "Fehler beim Laden: Geräteeinstellungen konnten nicht gelesen werden"}}));
        value.error = nullptr;
        value.data = true;
        QCOMPARE(SettingsViewModel::deviceSwitchRow(value), (QVariantMap{{"kind", "value"}, {"on", true}}));
    }

    void modelLabels() {
        // The comparison covers the order as well as the words, so a label added or moved has to
        // be changed here too.
        QCOMPARE(SettingsViewModel::modelLabels(),
                 QStringList({"TM-M30", "TM-M20II", "TM-T88VII", "Generischer ESC/POS"}));
    }
};

} // namespace tst_settings_view_model

// Only plain functions are called, so a core application without a display is enough.
QTEST_GUILESS_MAIN(tst_settings_view_model::TestSettingsViewModel)
#include "tst_settings_view_model.moc"
