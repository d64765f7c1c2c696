// The payment flow's pure parts and the checkout QR link: reply amounts, the QR amount, error
// texts, who books, cash, the redemption body; the tenant, the payload and the link.
#include "core/services/order_service.h"
#include "core/network/request_failure.h"
#include "core/network/request_outcome.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_payment_rules.h"
#include "features/checkout/checkout_qr_link.h"
#include "features/checkout/checkout_voucher_redemption.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace tst_checkout_payment_rules {

namespace {
// A reply of `status` with `body`, as the shared client fails with it.
std::exception_ptr failedWith(int status, const char *body) {
    // The body is kept raw and also parsed into `data`, so code that reads either one sees the
    // same reply. Building the exception with make_exception_ptr needs no throw and keeps the
    // concrete type, which the text functions get through the pointer.
    HttpReply reply;
    reply.statusCode = status;
    reply.body = body;
    reply.data = JsonText::parse(reply.body);
    return std::make_exception_ptr(RequestFailure(RequestFailureKind::BadResponse, QStringLiteral("status"), reply));
}
} // namespace

// Qt Test runs the private slots and pairs each table with its test by name: `qrAmount_data` fills
// the rows that `qrAmount` fetches. Renaming only one of a pair leaves QFETCH without its columns.
// Expected texts are compared in full, so a changed word, comma or line break in the German
// wording fails here.
class TestCheckoutPaymentRules : public QObject {
    Q_OBJECT
private slots:
    void qrAmount_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<double>("voucher");
        QTest::addColumn<double>("amount");
        // The comma is read as a decimal point, and the voucher comes off afterwards: 12.50 - 2 =
        // 10.50.
        QTest::newRow("total as text with comma") << QByteArray("{\"total\":\"12,50\"}") << 2.0 << 10.5;
        QTest::newRow("total as number") << QByteArray("{\"total\":12.5}") << 0.0 << 12.5;
        QTest::newRow("subtotal and tax") << QByteArray("{\"subtotal\":10,\"tax\":0.7}") << 0.0 << 10.7;
        // A total of 0 counts as missing, so the parts are used: "5" as text plus 1 tax is 6, less
        // the voucher of 1 leaves 5.
        QTest::newRow("zero total, parts") << QByteArray("{\"total\":0,\"subtotal\":\"5\",\"tax\":1}") << 1.0 << 5.0;
        // Without a total or subtotal the items are summed: 2 x 3 = 6, then "1,5" with no quantity
        // counts once, then 4 x "2" = 8, which gives 15.5. An item's `total` is multiplied by its
        // quantity just like a price. The bare 7 is no object and the last entry has no price, so
        // both add nothing.
        QTest::newRow("items") << QByteArray("{\"items\":[{\"price\":2,\"quantity\":3},{\"unitPrice\":\"1,5\"},"
                                             "{\"total\":4,\"quantity\":\"2\"},7,{\"quantity\":5}]}")
                               << 0.0 << 15.5;
        // Text that is no number and an `items` that is no array both fall through to 0 rather
        // than to an error.
        QTest::newRow("nothing") << QByteArray("{\"total\":\"abc\",\"items\":{}}") << 0.0 << 0.0;
        // The result stops at 0: 3 - 5 must not put a negative amount into the QR code.
        QTest::newRow("voucher above the total") << QByteArray("{\"total\":3}") << 5.0 << 0.0;
    }
    void qrAmount() {
        QFETCH(QByteArray, reply);
        QFETCH(double, voucher);
        QFETCH(double, amount);
        // The tolerance is absolute because sums such as 10 + 0.7 need not be exact in doubles,
        // and because Qt's own fuzzy comparison is relative and does not suit the rows that expect
        // 0.
        QVERIFY(qAbs(CheckoutPayment::qrAmount(JsonText::parse(reply), voucher) - amount) < 1e-9);
    }

    // Every failure on the booking roads is said in German: no English, no exception name, no
    // status code; a refusal carries the backend's own words.
    void failureTexts_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        // The message of a ServiceError, here with a 404 in it, is dropped whole and replaced by
        // the general German sentence.
        QTest::newRow("a service's own English") << "service"
                                                 << "Fehler beim Abschließen: Der Server hat mit einem Fehler geantwortet.";
        // A time-out keeps its own message, which is already German, and gets `timeoutNote` on the
        // next line.
        QTest::newRow("time-out") << "time-out"
                                  << "Fehler beim Abschließen: Zeitüberschreitung nach 30 s\n" + CheckoutPayment::timeoutNote;
        // The refusal is built with an empty body, so there are no backend words to add and the
        // sentence ends after the refusal itself.
        QTest::newRow("refused without words") << "refused" << "Fehler beim Abschließen: Der Server hat die Buchung abgelehnt.";
        QTest::newRow("no connection") << "no connection" << "Fehler beim Abschließen: Keine Verbindung zum Server möglich.";
        QTest::newRow("4xx with words") << "400"
                                        << "Fehler beim Abschließen: Der Server hat die Anfrage abgelehnt: abgelaufen";
        QTest::newRow("5xx") << "503" << "Fehler beim Abschließen: Der Server hat mit einem Fehler geantwortet.";
    }
    // The `failure` column is a key, not a message: the named cases build their exception type,
    // and whatever else is given is read as an HTTP status. A misspelt key would therefore become
    // status 0.
    void failureTexts() {
        QFETCH(QString, failure);
        QFETCH(QString, text);
        std::exception_ptr error;
        if (failure == "service")
            error = std::make_exception_ptr(ServiceError("Failed to update cart: 404"));
        else if (failure == "time-out")
            error = std::make_exception_ptr(CheckoutTimeoutError("Zeitüberschreitung nach 30 s"));
        else if (failure == "refused")
            error = std::make_exception_ptr(CheckoutRefusedError("Failed to process checkout: 409 - {}", 409, {}));
        else if (failure == "no connection")
            error = std::make_exception_ptr(SocketFailure("Connection refused", QNetworkReply::ConnectionRefusedError));
        else
            error = failedWith(failure.toInt(), failure == "400" ? "{\"error\":\"abgelaufen\"}" : "{}");
        // The prefix is the caller's and is put in front unchanged, including its trailing space.
        QCOMPARE(CheckoutPayment::failureText("Fehler beim Abschließen: ", error), text);
    }

    // A failed redemption names the voucher, the amount and the invoice; one whose outcome is
    // unknown may have spent it.
    void voucherFailureTexts() {
        // The order id and the invoice number differ on purpose: the expected texts show only
        // RE-1051, never inv-1051.
        VoucherRedemption redemption;
        redemption.code = "GUT-1";
        redemption.amount = 5.8;
        redemption.orderId = "inv-1051";
        redemption.invoiceNumber = "RE-1051";
        const QString retry = "\n„Erneut einlösen“ prüft zuerst sein Guthaben und löst nur ein, was noch fehlt.";
        // A 400 is a clear no, so the text says the voucher was not redeemed, and the backend's
        // words continue the same sentence. `spendNotBefore` is still unset here, so the retry
        // hint names no time.
        QCOMPARE(CheckoutVoucherRedemption::failureText(redemption, 5.8, failedWith(400, "{\"error\":\"abgelaufen\"}")),
                 "Der Gutschein GUT-1 über €5,80 wurde nicht auf Rechnung RE-1051 eingelöst: Der Server hat die "
                 "Anfrage abgelehnt: abgelaufen" + retry);
        // With this time set, the retry hint ends with "ab 18:30:05 Uhr"; only the time of day is
        // shown, not the date.
        redemption.spendNotBefore = QDateTime(QDate(2026, 12, 14), QTime(18, 30, 5));
        // A 503 leaves the outcome open, so the text must not claim that the voucher was not
        // spent. The backend's words move to a line of their own at the end. The amount shown is
        // the second argument, 2.5, and not the 5.8 stored in the redemption, so a retry for a
        // remainder names just that remainder.
        QCOMPARE(CheckoutVoucherRedemption::failureText(redemption, 2.5, failedWith(503, "{\"error\":\"Wartung\"}")),
                 "Ob der Gutschein GUT-1 über €2,50 auf Rechnung RE-1051 eingelöst wurde, ist offen: Der Server hat "
                 "mit einem Fehler geantwortet.\nEr wurde eventuell trotzdem eingelöst.\n„Erneut einlösen“ prüft "
                 "zuerst sein Guthaben und löst nur ein, was noch fehlt, ab 18:30:05 Uhr: bis dahin kann der Server "
                 "die Einlösung noch verspätet buchen.\nMeldung des Servers: Wartung");
    }

    // The wait of a booking whose outcome is unknown is built from the words taken where the
    // request failed: why, in German and without a status code, then when the till looks again,
    // then the backend's own words once, on their own line.
    void waitTexts_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("reloadFailed");
        QTest::addColumn<bool>("specialBooking");
        QTest::addColumn<QString>("text");
        const QString head = "Zahlung wird noch geprüft – bitte warten.\nFehler beim Abschließen: ";
        const QString lookAgain = "\nUm 18:31:05 Uhr prüft die Kasse, ob der Server sie noch gebucht hat, und zeigt "
                                  "hier das Ergebnis.";
        QTest::newRow("gateway page") << "502" << false << false
                                      << head + "Der Server hat mit einem Fehler geantwortet." + lookAgain;
        QTest::newRow("backend's words") << "503 with words" << false << false
                                         << head + "Der Server hat mit einem Fehler geantwortet." + lookAgain +
                                                "\nMeldung des Servers: Wartung";
        // Only the second argument of the OutcomeUnknownError reaches the text; neither "cut" nor
        // the status 200 may show up in it.
        QTest::newRow("cut reply with words") << "unknown with words" << false << false
                                              << head + "Die Antwort des Servers kam nicht vollständig oder nicht "
                                                        "lesbar an." + lookAgain + "\nMeldung des Servers: Datenbank";
        // Sixty times "at x" joined by single blanks is 299 characters. The first 199 are kept and
        // the ellipsis makes it 200, so a long dump stays one short line on the till.
        QTest::newRow("a dump cut to one readable line")
            << "503 with a dump" << false << false
            << head + "Der Server hat mit einem Fehler geantwortet." + lookAgain + "\nMeldung des Servers: " +
                   QString("at x ").repeated(60).simplified().left(199) + QChar(0x2026);
        // When the cart could not be read, that sentence takes the place of the usual look-again
        // sentence, but the reason for the failure still comes first.
        QTest::newRow("cart not read") << "502" << true << false
                                       << head + "Der Server hat mit einem Fehler geantwortet.\nDer Warenkorb des "
                                                 "Tisches konnte nicht gelesen werden. Um 18:31:05 Uhr prüft die "
                                                 "Kasse erneut und zeigt hier das Ergebnis.";
        // A special booking changes only the opening word of the text; the reason and the time
        // stay the same.
        QTest::newRow("special booking")
            << "502" << false << true
            << "Sonderbuchung wird noch geprüft – bitte warten.\nFehler beim Abschließen: Der Server hat mit einem "
               "Fehler geantwortet." + lookAgain;
    }
    void waitTexts() {
        QFETCH(QString, failure);
        QFETCH(bool, reloadFailed);
        QFETCH(bool, specialBooking);
        QFETCH(QString, text);
        std::exception_ptr error;
        if (failure == "502")
            error = failedWith(502, "{}");
        else if (failure == "503 with words")
            error = failedWith(503, "{\"error\":\"Wartung\"}");
        else if (failure == "503 with a dump") {
            // The doubled backslash puts the JSON escape \n into the body, so the parsed error
            // text has real line breaks. They must come out as blanks in the wait text.
            const QByteArray dump = "{\"error\":\"" + QByteArray("at x\\n").repeated(60) + "\"}";
            error = failedWith(503, dump.constData());
        }
        else
            error = std::make_exception_ptr(OutcomeUnknownError("cut", "Datenbank", 200));
        // The words are taken while the exception is still alive. They must own what they hold,
        // because the pointer is cleared before a text is built from them.
        const CheckoutBookingCheck::FailureWords why = CheckoutBookingCheck::failureWords(error);
        error = nullptr; // the texts stand without the exception
        const QTime at(18, 31, 5);
        const QString prefix = "Fehler beim Abschließen: ";
        QCOMPARE(reloadFailed ? CheckoutBookingCheck::reloadFailedWaitText(prefix, why, at, specialBooking)
                              : CheckoutBookingCheck::waitText(prefix, why, at, specialBooking),
                 text);
    }

    // What "Erneut einlösen" spends: the share less what the balance lost since the bill, never
    // below 0; without both balances, the share only when no request can have spent it.
    void missingCents_data() {
        QTest::addColumn<double>("before"); // below 0: not known
        QTest::addColumn<double>("now");
        QTest::addColumn<bool>("maybeSpent");
        QTest::addColumn<qint64>("missing"); // below 0: cannot tell
        // The bill's share is 5.80 in each row, so the full amount still to redeem is 580 cents.
        QTest::newRow("nothing spent") << 50.0 << 50.0 << true << qint64(580);
        // The balance fell by exactly the share, so nothing is missing. In doubles 50.0 - 44.2
        // comes out slightly below 5.8, yet the result must be 0 and not a leftover cent.
        QTest::newRow("spent") << 50.0 << 44.2 << true << qint64(0);
        // The balance lost 10.00, more than the share; 580 - 1000 is held at 0.
        QTest::newRow("spent by another bill too") << 50.0 << 40.0 << true << qint64(0);
        // 3.00 of the 5.80 is gone from the balance, so 580 - 300 = 280 cents remain.
        QTest::newRow("part spent") << 50.0 << 47.0 << true << qint64(280);
        QTest::newRow("no balance, refused") << -1.0 << -1.0 << false << qint64(580);
        // With no balance to compare and a request that may have gone through, there is no answer.
        // Returning the share here could spend the voucher twice.
        QTest::newRow("no balance, maybe spent") << -1.0 << -1.0 << true << qint64(-1);
    }
    void missingCents() {
        QFETCH(double, before);
        QFETCH(double, now);
        QFETCH(bool, maybeSpent);
        QFETCH(qint64, missing);
        VoucherRedemption redemption;
        redemption.amount = 5.8;
        // Only a negative value leaves the balance unset; 0 would be a known, empty balance.
        if (before >= 0)
            redemption.balanceBefore = before;
        redemption.maybeSpent = maybeSpent;
        const std::optional<double> balanceNow = now >= 0 ? std::optional<double>(now) : std::nullopt;
        // An empty result is mapped to -1, which cannot be mistaken for a real one because missing
        // cents never go below 0.
        QCOMPARE(CheckoutVoucherRedemption::missingCents(redemption, balanceNow).value_or(-1), missing);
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
        // A given staff member wins over the session, and the path in front of the id is cut off:
        // "/staff/s-anna" becomes "s-anna".
        auto info = CheckoutPayment::staffInfo(anna, session);
        QCOMPARE(info.id, QStringLiteral("s-anna"));
        QCOMPARE(info.name, QStringLiteral("Anna Berger"));
        // Without a staff member, the id and the name come from different places: the id is the
        // selected staff id, while the name is that of the signed-in user.
        info = CheckoutPayment::staffInfo(std::nullopt, session);
        QCOMPARE(info.id, QStringLiteral("s-max"));
        QCOMPARE(info.name, QStringLiteral("Chef Koch"));
        // With no staff selected either, the id falls back to the user's own.
        session.selectedStaffId.reset();
        QCOMPARE(CheckoutPayment::staffInfo(std::nullopt, session).id, QStringLiteral("u-1"));
        // With no session at all, fixed values are used, so a booking still carries an id and a
        // name.
        info = CheckoutPayment::staffInfo(std::nullopt, std::nullopt);
        QCOMPARE(info.id, QStringLiteral("unknown"));
        QCOMPARE(info.name, QStringLiteral("POS"));
    }

    void redeemBodyOrder() {
        // The comparison is on the dumped bytes, so it pins the order of the keys and the form of
        // numbers: 2.0 must not shrink to 2. The staff id goes in bare and comes out with
        // "/staff/" in front, the reverse of what `staffInfo` does.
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
        // The host merely starts with "kasse"; a tenant is found only when the host ends with the
        // configured domain.
        QTest::newRow("custom domain") << "https://kasse.meinbetrieb.de" << "kasse.test" << "-";
        QTest::newRow("the domain itself") << "https://kasse.test" << "kasse.test" << "-";
        // The address ends with the same letters as the domain but has no dot before them. A plain
        // suffix check would wrongly give the tenant "evil".
        QTest::newRow("look-alike") << "https://evilkasse.test" << "kasse.test" << "-";
        // An empty domain must match no address, although every string ends with an empty one.
        QTest::newRow("no domain set") << "https://meinbetrieb.kasse.test" << "" << "-";
        // The bracket of the IPv6 host is never closed, so the address cannot be parsed and yields
        // no tenant instead of an error.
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
        // A whole amount keeps its decimal, 12.0, and a missing tenant is written as null rather
        // than left out, so the payload has the same keys in every row.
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
        // These characters have a meaning of their own in a URL query; a plus, for instance, is
        // often read as a blank. The payload is put into the link as it is, so it must use the
        // URL-safe alphabet without padding.
        QVERIFY(!payload.contains('=') && !payload.contains('+') && !payload.contains('/'));
        // Without the abort flag Qt skips invalid characters and still reports success, which
        // would make the status check below worthless.
        const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                                    QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok);
        QCOMPARE(decoded.decoded, json);
        QCOMPARE(CheckoutQrLink::_buildCommunityLink("https://belege.example", payload),
                 "https://belege.example/receipt?p=" + payload);
    }
};

} // namespace tst_checkout_payment_rules

// The guiless main starts a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_checkout_payment_rules::TestCheckoutPaymentRules)
#include "tst_checkout_payment_rules.moc"
