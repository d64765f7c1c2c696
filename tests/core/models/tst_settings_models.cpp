/*
 * Checks how printer, point-of-sale, company and payment method settings are read from JSON and
 * what the first three write back. The tests parse short single-quoted texts, build a model with
 * fromJson() and compare its fields or the exact text of toJson(). Together they pin down which
 * keys are required, which fall back to a default, and that a value of the wrong kind throws
 * JsonReadError. Unset values are written as null here, so the set of keys in the output stays the
 * same.
 */
#include "core/models/company_settings.h"
#include "core/models/payment_method.h"
#include "core/models/pos_settings.h"
#include "core/utils/json_reader.h"

#include <QTest>

namespace tst_settings_models {

namespace {
// JSON written with single quotes, so the tests need no raw strings.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }
// The quote swap also hits apostrophes inside values, so the texts must do without them.
Json parse(const char *text) { return JsonText::parse(q(text)); }
} // namespace

class TestSettingsModels : public QObject {
    Q_OBJECT
private slots:
    void printerDefaultsAndPort_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("port");
        QTest::newRow("no model, no port")
            << q("{'id':'p','name':'Küche','ipAddress':'10.0.0.5'}") << "tm-m30" << 9100;
        // Null is treated like a missing key: both give the default model and port 9100.
        QTest::newRow("nulls") << q("{'id':'p','name':'K','ipAddress':'1','model':null,'port':null}")
                               << "tm-m30" << 9100;
        QTest::newRow("port as 9100.0")
            << q("{'id':'p','name':'K','ipAddress':'1','port':9100.0}") << "tm-m30" << 9100;
        // The fraction is cut off, not rounded: 9101.9 becomes 9101, where rounding would give
        // 9102.
        QTest::newRow("fraction cut off")
            << q("{'id':'p','name':'K','ipAddress':'1','model':'tm-t88vii','port':9101.9}")
            << "tm-t88vii" << 9101;
    }
    // The last check compares only the end of the written text, so it relies on "port" being the
    // last key that toJson() writes.
    void printerDefaultsAndPort() {
        QFETCH(QByteArray, json);
        QFETCH(QString, model);
        QFETCH(int, port);
        const PrinterInfo p = PrinterInfo::fromJson(JsonText::parse(json));
        QCOMPARE(p.model, model);
        QCOMPARE(p.port, port);
        // Written back, the port is an integer.
        QVERIFY(JsonText::dump(p.toJson()).endsWith(",\"port\":" + QByteArray::number(port) + "}"));
    }

    void posSettingsReadAndWrite() {
        const POSSettings s = POSSettings::fromJson(parse(
            "{'branchId':'/branch/mitte','monitorEnabled':false,'orderOutputMode':'both','kitchenPrinter':{'id':'k','name':'Küche','ipAddress':'10.0.0.7'},'extra':1}"));
        QCOMPARE(s.branchId, QStringLiteral("/branch/mitte"));
        QVERIFY(!s.monitorEnabled);
        // One printer is given, the other and the id are missing. Missing ones stay unset, with no
        // default printer made up for them.
        QVERIFY(s.kitchenPrinter && !s.barPrinter && !s.id);
        QVERIFY(!s.isFallback);
        // Reading and writing is not a plain copy: the unknown "extra" is dropped, unset values
        // appear as null, and the printer gains the model and port it was read without.
        QCOMPARE(JsonText::dump(s.toJson()),
                 q("{'id':null,'branchId':'/branch/mitte','monitorEnabled':false,'orderOutputMode':'both',"
                            "'kitchenPrinter':{'id':'k','name':'Küche','ipAddress':'10.0.0.7','model':'tm-m30','port':9100},'barPrinter':null}"));
    }

    // "branchId" and "monitorEnabled" have no default, and the text 'true' is not accepted as a
    // boolean.
    void posSettingsRejectsMissingOrMistypedRequiredKeys_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no monitorEnabled") << q("{'branchId':'b'}");
        QTest::newRow("monitorEnabled as text") << q("{'branchId':'b','monitorEnabled':'true'}");
        QTest::newRow("no branchId") << q("{'monitorEnabled':true}");
        // A printer may be missing altogether, but one that is present must be complete; otherwise
        // the whole settings object is refused.
        QTest::newRow("printer without ip") << q("{'branchId':'b','monitorEnabled':true,'barPrinter':{'id':'x','name':'y'}}");
    }
    void posSettingsRejectsMissingOrMistypedRequiredKeys() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, POSSettings::fromJson(JsonText::parse(json)));
    }

    // The fallback differs from stored settings only in memory. isFallback is not among the
    // written keys, so code that must tell the two apart has to check it before writing.
    void fallbackIsMarkedButWritesLikeAnyOther() {
        const POSSettings fallback = POSSettings::fallback(QStringLiteral("abc"));
        QVERIFY(fallback.isFallback);
        QVERIFY(fallback.monitorEnabled);
        QCOMPARE(JsonText::dump(fallback.toJson()),
                 q("{'id':null,'branchId':'abc','monitorEnabled':true,'orderOutputMode':null,'kitchenPrinter':null,'barPrinter':null}"));
        // After a round trip the mark is gone, and the settings look like ones that were really
        // stored.
        QVERIFY(!POSSettings::fromJson(fallback.toJson()).isFallback);
    }

    void companySettingsWritesSevenKeys() {
        const CompanySettings s = CompanySettings::fromJson(
            parse("{'id':'c','companyName':'Gasthaus','posAdminPin':'9876','street':'ignored'}"));
        // Keys without a value are written as null, and "street", which the model does not hold,
        // does not come back.
        QCOMPARE(JsonText::dump(s.toJson()),
                 q("{'id':'c','companyName':'Gasthaus','logoUrl':null,'website':null,"
                            "'receiptFooterText':null,'posAdminPin':'9876','heroImageUrl':null}"));
        // The company name alone is not enough: "id" is required.
        QVERIFY_THROWS_EXCEPTION(JsonReadError, CompanySettings::fromJson(parse("{'companyName':'x'}")));
    }

    void paymentMethodReading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::newRow("minimal") << q("{'id':'a','name':'Bar'}") << true;
        // A null flag reads like a missing one; the rows below show that text or a number in a
        // flag fails the whole payment method.
        QTest::newRow("flags null") << q("{'id':'a','name':'Bar','isCash':null,'isTip':null,'isExpense':null}") << true;
        QTest::newRow("unknown keys") << q("{'id':'a','name':'Bar','type':'cash','sortOrder':3}") << true;
        QTest::newRow("isTip as text") << q("{'id':'a','name':'Bar','isTip':'x'}") << false;
        QTest::newRow("isExpense as number") << q("{'id':'a','name':'Bar','isExpense':1}") << false;
        QTest::newRow("isCard as text") << q("{'id':'a','name':'Bar','isCard':'yes'}") << false;
        QTest::newRow("no name") << q("{'id':'a'}") << false;
    }
    // Rows expect both success and failure, so the outcome is caught in a flag instead of using
    // the throw macro. Only JsonReadError counts as a refusal; another exception type would leave
    // the test and fail it.
    void paymentMethodReading() {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        bool read = true;
        try {
            PaymentMethod::fromJson(JsonText::parse(json));
        } catch (const JsonReadError &) {
            read = false;
        }
        QCOMPARE(read, valid);
    }

    void resolvedTerminalProvider_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("provider"); // empty: by hand
        // An empty provider counts as none, so the flag decides.
        QTest::newRow("empty provider, SumUp") << q("{'terminalProvider':'','isSumUp':true}") << "sumup";
        // A named provider takes precedence over the flag, so the result is "zvt" although the
        // flag is set.
        QTest::newRow("zvt wins over SumUp") << q("{'terminalProvider':'zvt','isSumUp':true}") << "zvt";
        QTest::newRow("viva") << q("{'terminalProvider':'viva'}") << "viva";
        QTest::newRow("SumUp only") << q("{'isSumUp':true}") << "sumup";
        QTest::newRow("neither") << q("{'terminalProvider':null,'isSumUp':false}") << "";
        QTest::newRow("empty, no SumUp") << q("{'terminalProvider':''}") << "";
    }
    void resolvedTerminalProvider() {
        QFETCH(QByteArray, json);
        QFETCH(QString, provider);
        Json j = JsonText::parse(json);
        // PaymentMethod::fromJson() requires both keys, so they are added here and the rows list
        // only what bears on the provider.
        j["id"] = "m";
        j["name"] = "Karte";
        const std::optional<QString> resolved = PaymentMethod::fromJson(j).resolvedTerminalProvider();
        QCOMPARE(resolved.value_or(QString()), provider);
        // value_or() turns "no provider" into an empty string, so the comparison above cannot tell
        // it from a provider that is present but empty. This check does: no provider must be an
        // unset optional.
        QCOMPARE(resolved.has_value(), !provider.isEmpty());
    }
};

} // namespace tst_settings_models

// Runs without a GUI application, as these models need no window system.
QTEST_GUILESS_MAIN(tst_settings_models::TestSettingsModels)
#include "tst_settings_models.moc"
