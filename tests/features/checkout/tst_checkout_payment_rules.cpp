// The payment flow's pure parts and the checkout QR link: reply amounts, the QR amount, error
// texts, who books, cash, the redemption body; the tenant, the payload and the link.
#include "core/services/order_service.h"
#include "core/network/request_failure.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_payment_rules.h"
#include "features/checkout/checkout_qr_link.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace tst_checkout_payment_rules {

class TestCheckoutPaymentRules : public QObject {
    Q_OBJECT
private slots:
    void qrAmount_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<double>("voucher");
        QTest::addColumn<double>("amount");
        QTest::newRow("total as text with comma") << QByteArray("{\"total\":\"12,50\"}") << 2.0 << 10.5;
        QTest::newRow("total as number") << QByteArray("{\"total\":12.5}") << 0.0 << 12.5;
        QTest::newRow("subtotal and tax") << QByteArray("{\"subtotal\":10,\"tax\":0.7}") << 0.0 << 10.7;
        QTest::newRow("zero total, parts") << QByteArray("{\"total\":0,\"subtotal\":\"5\",\"tax\":1}") << 1.0 << 5.0;
        QTest::newRow("items") << QByteArray("{\"items\":[{\"price\":2,\"quantity\":3},{\"unitPrice\":\"1,5\"},"
                                             "{\"total\":4,\"quantity\":\"2\"},7,{\"quantity\":5}]}")
                               << 0.0 << 15.5;
        QTest::newRow("nothing") << QByteArray("{\"total\":\"abc\",\"items\":{}}") << 0.0 << 0.0;
        QTest::newRow("voucher above the total") << QByteArray("{\"total\":3}") << 5.0 << 0.0;
    }
    void qrAmount() {
        QFETCH(QByteArray, reply);
        QFETCH(double, voucher);
        QFETCH(double, amount);
        QVERIFY(qAbs(CheckoutPayment::qrAmount(JsonText::parse(reply), voucher) - amount) < 1e-9);
    }

    void failureTexts() {
        const auto error = std::make_exception_ptr(ServiceError("Failed to process checkout: 500 - x"));
        QCOMPARE(CheckoutPayment::failureText("Fehler beim Abschließen: ", error),
                 QStringLiteral("Fehler beim Abschließen: Failed to process checkout: 500 - x"));
        const auto timeout = std::make_exception_ptr(CheckoutTimeoutError("Zeitüberschreitung nach 30 s"));
        QCOMPARE(CheckoutPayment::failureText("Fehler beim Absenden: ", timeout),
                 QStringLiteral("Fehler beim Absenden: Zeitüberschreitung nach 30 s\n") + CheckoutPayment::timeoutNote);
    }

    // A redemption whose outcome is unknown may have spent the voucher: staff are told to look.
    void voucherFailureTexts() {
        auto failed = [](int status, const char *body) {
            HttpReply reply;
            reply.statusCode = status;
            reply.body = body;
            reply.data = JsonText::parse(reply.body);
            return std::make_exception_ptr(RequestFailure(RequestFailureKind::BadResponse, QStringLiteral("status"), reply));
        };
        QCOMPARE(CheckoutBookingCheck::voucherFailureText(failed(400, "{\"error\":\"abgelaufen\"}")),
                 QStringLiteral("Fehler beim Gutschein einlösen: status"));
        QCOMPARE(CheckoutBookingCheck::voucherFailureText(failed(503, "{\"error\":\"Wartung\"}")),
                 QStringLiteral("Fehler beim Gutschein einlösen: Der Server hat mit Fehler 503 geantwortet.\n"
                                "Der Gutschein wurde eventuell trotzdem eingelöst. Bitte sein Guthaben prüfen.\n"
                                "Meldung des Servers: Wartung"));
    }

    void staffInfo() {
        StaffMember anna;
        anna.id = QStringLiteral("/staff/s-anna");
        anna.firstName = QStringLiteral("Anna");
        anna.lastName = QStringLiteral("Berger");
        AuthState session;
        User user;
        user.id = QStringLiteral("u-1");
        user.firstName = QStringLiteral("Chef");
        user.lastName = QStringLiteral("Koch");
        session.user = user;
        session.selectedStaffId = QStringLiteral("s-max");
        auto info = CheckoutPayment::staffInfo(anna, session);
        QCOMPARE(info.id, QStringLiteral("s-anna"));
        QCOMPARE(info.name, QStringLiteral("Anna Berger"));
        info = CheckoutPayment::staffInfo(std::nullopt, session);
        QCOMPARE(info.id, QStringLiteral("s-max"));
        QCOMPARE(info.name, QStringLiteral("Chef Koch"));
        session.selectedStaffId.reset();
        QCOMPARE(CheckoutPayment::staffInfo(std::nullopt, session).id, QStringLiteral("u-1"));
        info = CheckoutPayment::staffInfo(std::nullopt, std::nullopt);
        QCOMPARE(info.id, QStringLiteral("unknown"));
        QCOMPARE(info.name, QStringLiteral("POS"));
    }

    void redeemBodyOrder() {
        const Json body = CheckoutPayment::redeemBody("GUT-1", "inv-1", 2.0, 9.6, {"s-anna", "Anna Berger"});
        QCOMPARE(JsonText::dump(body),
                 QByteArray("{\"code\":\"GUT-1\",\"orderId\":\"inv-1\",\"amountUsed\":2.0,\"orderTotal\":9.6,"
                            "\"staffId\":\"/staff/s-anna\",\"staffName\":\"Anna Berger\"}"));
    }

    void tenant_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("tenant"); // "-" for none
        QTest::newRow("tenant") << "https://meinbetrieb.kasse.test" << "kasse.test" << "meinbetrieb";
        QTest::newRow("with path") << "https://meinbetrieb.kasse.test/api" << "kasse.test" << "meinbetrieb";
        QTest::newRow("custom domain") << "https://kasse.meinbetrieb.de" << "kasse.test" << "-";
        QTest::newRow("the domain itself") << "https://kasse.test" << "kasse.test" << "-";
        QTest::newRow("look-alike") << "https://evilkasse.test" << "kasse.test" << "-";
        QTest::newRow("no domain set") << "https://meinbetrieb.kasse.test" << "" << "-";
        QTest::newRow("unreadable") << "http://[::1" << "kasse.test" << "-";
    }
    void tenant() {
        QFETCH(QString, address);
        QFETCH(QString, domain);
        QFETCH(QString, tenant);
        QCOMPARE(CheckoutQrLink::_extractTenantId(address, domain).value_or("-"), tenant);
    }

    void payload_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("withTenant");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("fraction") << 10.5 << true
                                  << QByteArray("{\"posBaseUrl\":\"https://meinbetrieb.kasse.test\",\"invoice\":\"1001\","
                                                "\"hash\":\"a+b/c?\",\"amount\":10.5,\"posTenantId\":\"meinbetrieb\"}");
        QTest::newRow("whole, no tenant") << 12.0 << false
                                          << QByteArray("{\"posBaseUrl\":\"https://meinbetrieb.kasse.test\",\"invoice\":\"1001\","
                                                        "\"hash\":\"a+b/c?\",\"amount\":12.0,\"posTenantId\":null}");
        QTest::newRow("zero") << 0.0 << false
                              << QByteArray("{\"posBaseUrl\":\"https://meinbetrieb.kasse.test\",\"invoice\":\"1001\","
                                            "\"hash\":\"a+b/c?\",\"amount\":0.0,\"posTenantId\":null}");
    }
    void payload() {
        QFETCH(double, amount);
        QFETCH(bool, withTenant);
        QFETCH(QByteArray, json);
        const QString payload = CheckoutQrLink::_encodePayload(
            "a+b/c?", "1001", "https://meinbetrieb.kasse.test",
            withTenant ? std::optional<QString>("meinbetrieb") : std::nullopt, amount);
        QVERIFY(!payload.contains('=') && !payload.contains('+') && !payload.contains('/'));
        const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                                    QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok);
        QCOMPARE(decoded.decoded, json);
        QCOMPARE(CheckoutQrLink::_buildCommunityLink("https://belege.example", payload),
                 "https://belege.example/receipt?p=" + payload);
    }
};

} // namespace tst_checkout_payment_rules

QTEST_GUILESS_MAIN(tst_checkout_payment_rules::TestCheckoutPaymentRules)
#include "tst_checkout_payment_rules.moc"
