/*
 * Checks how ApiConfig chooses the base address, which tokens AppSettings accepts, and how
 * AppSettings::load() combines a JSON file with environment variables. The first two are tables of
 * inputs and results. The last is one sequence of loads whose steps build on each other, because
 * the environment belongs to the whole process and keeps what earlier steps set.
 */
#include "core/config/api_config.h"
#include "core/config/app_settings.h"
#include "core/utils/log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace tst_api_config {

class TestApiConfig : public QObject {
    Q_OBJECT
private slots:
    // An address that was never set and one set to empty text are separate inputs with the same
    // result, hence the extra isSet column.
    void baseUrl_data() {
        QTest::addColumn<bool>("isSet");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("expected");
        const QString dev = QStringLiteral("http://dev.local:9000");
        QTest::newRow("null") << false << QString() << dev;
        QTest::newRow("empty") << true << QString() << dev;
        QTest::newRow("dev mode marker") << true << QStringLiteral("__DEV_MODE__") << dev;
        // Only truly empty text falls back to the development address. A single blank counts as an
        // address, so the value is not trimmed before the test.
        QTest::newRow("blank kept") << true << QStringLiteral(" ") << QStringLiteral(" ");
        QTest::newRow("address kept") << true << QStringLiteral("https://a.example") << QStringLiteral("https://a.example");
        QTest::newRow("no trimming") << true << QStringLiteral(" https://a.example/ ") << QStringLiteral(" https://a.example/ ");
    }
    void baseUrl() {
        QFETCH(bool, isSet);
        QFETCH(QString, custom);
        QFETCH(QString, expected);
        ApiConfig config(QStringLiteral("http://dev.local:9000"), QString(128, QLatin1Char('a')));
        // Otherwise customServerUrl keeps its initial state, which is the "null" row.
        if (isSet)
            config.customServerUrl = custom;
        QCOMPARE(config.baseUrl(), expected);
    }

    void tokenFormat_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("valid");
        QTest::newRow("128 lowercase hex") << QString(128, QLatin1Char('f')) << true;
        // The lengths on either side of 128 pin the limit from below and above.
        QTest::newRow("127 characters") << QString(127, QLatin1Char('f')) << false;
        QTest::newRow("129 characters") << QString(129, QLatin1Char('f')) << false;
        QTest::newRow("uppercase") << QString(128, QLatin1Char('F')) << false;
        QTest::newRow("not hex") << QString(128, QLatin1Char('g')) << false;
        // 127 letters plus the newline make 128 characters, so the length is right and only the
        // check of each character can refuse it.
        QTest::newRow("trailing newline") << QString(127, QLatin1Char('a')) + QLatin1Char('\n') << false;
    }
    void tokenFormat() {
        QFETCH(QString, token);
        QFETCH(bool, valid);
        QCOMPARE(AppSettings::isValidToken(token), valid);
    }

    void settingsFromFileAndEnvironment() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("config.json"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QJsonObject config{{"apiToken", QString(128, QLatin1Char('b'))},
                                 {"developmentServerUrl", "http://127.0.0.1:1"},
                                 {"hostingDomain", "file.test"},
                                 {"zvtDefaultPassword", "314159"},
                                 {"receiptSigningKey", "file-signing-key-25-chars"}};
        f.write(QJsonDocument(config).toJson());
        // Closing flushes the buffered JSON to disk; load() opens the file by its path and could
        // otherwise find it incomplete.
        f.close();
        qputenv("KELVARION_CONFIG_FILE", file.toUtf8());
        qputenv("KELVARION_HOSTING_DOMAIN", "env.test");
        // Clears values inherited from the calling shell, which would otherwise win over the file
        // and spoil the checks below.
        qunsetenv("KELVARION_API_TOKEN");
        qunsetenv("KELVARION_DEV_SERVER_URL");
        qunsetenv("KELVARION_ZVT_PASSWORD");
        qunsetenv("KELVARION_RECEIPT_SIGNING_KEY");
        // The hosting domain is already overridden at this point, so only the two values that
        // still come from the file are compared.
        const AppSettings fileOnly = AppSettings::load();
        QCOMPARE(fileOnly.zvtDefaultPassword, QStringLiteral("314159"));
        QCOMPARE(fileOnly.receiptSigningKey, QStringLiteral("file-signing-key-25-chars"));
        qputenv("KELVARION_ZVT_PASSWORD", "271828");
        qputenv("KELVARION_RECEIPT_SIGNING_KEY", "env-receipt-signing-key-1");
        // Each load() reads the environment anew, so the variables set just above replace the
        // file's values; the earlier object is not updated.
        const AppSettings settings = AppSettings::load();
        QCOMPARE(settings.zvtDefaultPassword, QStringLiteral("271828"));
        QCOMPARE(settings.receiptSigningKey, QStringLiteral("env-receipt-signing-key-1"));
        {
            // The signing key is masked wherever it would reach the console.
            LogCapture log;
            // The key's 25 characters become three asterisks, and the text around them stays as it
            // was.
            Log::line("Test", "key env-receipt-signing-key-1 here");
            QCOMPARE(log.lines(), QStringList({"[Test] key *** here"}));
        }
        QCOMPARE(settings.apiToken, QString(128, QLatin1Char('b')));
        QCOMPARE(settings.developmentServerUrl, QStringLiteral("http://127.0.0.1:1"));
        QCOMPARE(settings.hostingDomain, QStringLiteral("env.test")); // the environment wins

        // The file still holds a valid token, so the failure shows that a malformed environment
        // value is rejected instead of being passed over in favour of the file.
        qputenv("KELVARION_API_TOKEN", "short");
        try {
            AppSettings::load();
            QFAIL("a malformed token must fail");
        } catch (const AppSettingsError &error) {
            QVERIFY(error.message().contains(QStringLiteral("ungültig")));
            QVERIFY(!error.message().contains(QStringLiteral("short"))); // never echoes the value
        }
        // With the file missing and the variable removed, no source is left for the token, and
        // load() throws.
        qputenv("KELVARION_CONFIG_FILE", dir.filePath(QStringLiteral("missing.json")).toUtf8());
        qunsetenv("KELVARION_API_TOKEN");
        QVERIFY_THROWS_EXCEPTION(AppSettingsError, AppSettings::load());
        qunsetenv("KELVARION_CONFIG_FILE");
        qunsetenv("KELVARION_HOSTING_DOMAIN");
        qunsetenv("KELVARION_ZVT_PASSWORD");
        qunsetenv("KELVARION_RECEIPT_SIGNING_KEY");
    }
};

} // namespace tst_api_config

QTEST_GUILESS_MAIN(tst_api_config::TestApiConfig)
#include "tst_api_config.moc"
