/*
 * Checks how a caught failure becomes text a user can read: ErrorHandler::handleError turns it
 * into an ErrorInfo, caughtErrorText into one line, and exceptionText keeps the technical wording.
 * The helpers at the top build each failure as an std::exception_ptr, either made directly or
 * caught from the code that really throws it, and the data tables feed these pointers to the test
 * slots. The last two tests pass failures on to a MessageCenter of their own and follow the snack
 * bars through showing, closing and coming back. No state is shared between tests, so their order
 * does not matter.
 */
#include "core/error/caught_error_text.h"
#include "core/error/error_handler.h"
#include "core/error/message_center.h"
#include "core/models/cart_item.h"
#include "core/network/plain_http_client.h"
#include "core/network/request_failure.h"
#include "core/utils/exception_text.h"
#include "core/utils/json_reader.h"

#include <QTest>

// Lets QVariant hold the pointer, which QTest::addColumn and QFETCH need before a table can have a
// column of failures.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace tst_error_handler {

namespace {
// The reply stays empty unless a status is given, so a failure can also stand for a request that
// never got an answer. The text is "failed" throughout; a row that expects "failed" therefore
// shows the failure's own text coming through unchanged.
std::exception_ptr requestFailure(RequestFailureKind kind, std::optional<int> status = {},
                                  std::optional<QNetworkReply::NetworkError> underlying = {}) {
    std::optional<HttpReply> reply;
    // Without this test a failure with no status would carry a default reply, and the "no status"
    // row could not tell a missing reply from one with a default code.
    if (status) {
        reply = HttpReply{};
        reply->statusCode = *status;
    }
    return std::make_exception_ptr(RequestFailure(kind, QStringLiteral("failed"), reply, underlying));
}

// What `fail` throws, caught as the screens catch it.
template <typename Fail> std::exception_ptr thrownBy(Fail fail) {
    try {
        fail();
    } catch (...) {
        // current_exception shares ownership of the thrown object, so it outlives this catch block
        // and can be rethrown later by the code under test.
        return std::current_exception();
    }
    // Reached when `fail` throws nothing. The null pointer then goes into the row, where it cannot
    // yield the expected text.
    return {};
}

// The four failures whose own text is technical, thrown by the pieces that throw them: a plain
// service's save redirected, a catalogue with NaN, a map nested too deep, a cart line without a
// name.
std::exception_ptr redirected(int status) {
    // Only the status is filled in. With "update cart" as the task, requireOk throws the text
    // "Failed to update cart: 307" for status 307, as the tests below read it.
    HttpReply reply;
    reply.statusCode = status;
    // Capturing the local reply by reference works because thrownBy calls the lambda before this
    // function returns.
    return thrownBy([&reply] { PlainHttpClient::requireOk(reply, QStringLiteral("update cart")); });
}
std::exception_ptr notJson() {
    // NaN is a JavaScript value, not a JSON one, so the parser must refuse the text although its
    // brackets and quotes are well formed.
    return thrownBy([] { JsonDocument::parse(R"({"catalog": {"products": [{"price": NaN}]}})"); });
}
std::exception_ptr nestedTooDeep() {
    // 300 arrays inside each other pass the limit of 256 levels. Every bracket is closed, so depth
    // alone can be the reason for the refusal.
    return thrownBy([] { JsonDocument::parse(QByteArray(300, '[') + QByteArray(300, ']')); });
}
std::exception_ptr lineWithoutName() {
    return thrownBy([] {
        // The line has its other fields and lacks just productName, so the failure names that
        // field: "CartItem.productName: missing".
        const Json line = JsonText::parse(R"({"productId": "p-pils", "quantity": 1, "price": 4.8, "tax": 20})");
        CartItem::fromJson(line);
    });
}
} // namespace


// Each test slot with a partner named `_data` runs once per row of that table; Qt Test calls the
// partner first. A new kind of failure is usually covered by a new row, not by a new slot.
class TestErrorHandler : public QObject {
    Q_OBJECT
private slots:
    // One row per branch of the mapping: the failure going in, then the five ErrorInfo fields
    // expected out. The columns are read by name in handleErrorTable, so names and types must
    // match there.
    void handleErrorTable_data() {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("retryable");
        using K = RequestFailureKind;
        // Built from an RGB number, a QColor is fully opaque whatever the top byte says, which is
        // why these compare equal to a colour with alpha 255.
        const QColor orange(0xFF9800), red(0xF44336), grey(0x9E9E9E);
        const QString timeout = "Die Anfrage hat zu lange gedauert. Bitte versuchen Sie es erneut.";
        // 504 does not join the 500, 502 and 503 rows below. It gets the general text with its
        // code in it, yet can still be retried.
        QTest::newRow("504") << requestFailure(K::BadResponse, 504) << "Fehler"
                             << "Ein Fehler ist aufgetreten (Code: 504)." << "error_outline" << red << true;
        // With no reply there is no code to print, and the text says "null" in its place.
        QTest::newRow("no status") << requestFailure(K::BadResponse) << "Fehler"
                                   << "Ein Fehler ist aufgetreten (Code: null)." << "error_outline" << red << true;
        // The 400, 401, 403 and 404 rows are the ones not retryable: sending the same request
        // again would meet the same refusal. The flag later decides whether the snack bar stays or
        // closes by itself.
        QTest::newRow("400") << requestFailure(K::BadResponse, 400) << "Ungültige Anfrage"
                             << "Die gesendeten Daten sind ungültig." << "warning_amber" << orange << false;
        QTest::newRow("401") << requestFailure(K::BadResponse, 401) << "Nicht autorisiert"
                             << "Bitte melden Sie sich erneut an." << "lock_outline" << red << false;
        QTest::newRow("403") << requestFailure(K::BadResponse, 403) << "Zugriff verweigert"
                             << "Sie haben keine Berechtigung für diese Aktion." << "block" << red << false;
        QTest::newRow("404") << requestFailure(K::BadResponse, 404) << "Server nicht kompatibel"
                             << "Die Anfrage wurde nicht gefunden. Bitte prüfen Sie die Serveradresse oder ob der "
                                "Server diese Funktion unterstützt."
                             << "search_off" << orange << false;
        // The three codes share one text, so a loop adds them; addRow formats the code into the
        // row name to keep the names apart in the test output.
        for (int status : {500, 502, 503})
            QTest::addRow("%d", status) << requestFailure(K::BadResponse, status) << "Serverfehler"
                                        << "Der Server hat einen Fehler. Bitte versuchen Sie es später erneut."
                                        << "cloud_off" << red << true;
        // Connect, send and receive timeouts must read the same to the user, hence the one shared
        // text.
        QTest::newRow("connect timeout") << requestFailure(K::ConnectionTimeout) << "Zeitüberschreitung" << timeout
                                         << "timer_off" << orange << true;
        QTest::newRow("send timeout") << requestFailure(K::SendTimeout) << "Zeitüberschreitung" << timeout
                                      << "timer_off" << orange << true;
        QTest::newRow("receive timeout") << requestFailure(K::ReceiveTimeout) << "Zeitüberschreitung" << timeout
                                         << "timer_off" << orange << true;
        QTest::newRow("cancelled") << requestFailure(K::Cancelled) << "Abgebrochen"
                                   << "Die Anfrage wurde abgebrochen." << "cancel_outlined" << grey << true;
        // The kind ConnectionError decides here. The same socket error inside a SocketFailure,
        // further down, gets a different title and icon.
        QTest::newRow("connection error")
            << requestFailure(K::ConnectionError, {}, QNetworkReply::ConnectionRefusedError) << "Verbindungsfehler"
            << "Keine Verbindung zum Server möglich. Bitte überprüfen Sie Ihre Internetverbindung." << "cloud_off"
            << orange << true;
        // Kind Other says little by itself, so the underlying network error decides: with one the
        // network is blamed, and without one, as in "other without cause", the text only says that
        // the server cannot be reached.
        QTest::newRow("other over a socket failure")
            << requestFailure(K::Other, {}, QNetworkReply::HostNotFoundError) << "Keine Internetverbindung"
            << "Bitte überprüfen Sie Ihre Netzwerkverbindung." << "wifi_off" << orange << true;
        // Carries an underlying error too, but must not be reported as a missing network: the kind
        // is looked at before the cause.
        QTest::newRow("bad certificate") << requestFailure(K::BadCertificate, {}, QNetworkReply::SslHandshakeFailedError)
                                         << "Verbindungsfehler" << "Keine Verbindung zum Server möglich."
                                         << "cloud_off" << orange << true;
        QTest::newRow("other without cause") << requestFailure(K::Other) << "Verbindungsfehler"
                                             << "Keine Verbindung zum Server möglich." << "cloud_off" << orange << true;
        // SocketFailure is a type of its own beside RequestFailure. Its message is the longer one
        // that also asks for another try, and its own text "refused" is not shown.
        QTest::newRow("plain client socket failure")
            << std::make_exception_ptr(SocketFailure("refused", QNetworkReply::ConnectionRefusedError))
            << "Keine Internetverbindung"
            << "Bitte überprüfen Sie Ihre Netzwerkverbindung und versuchen Sie es erneut." << "wifi_off" << orange
            << true;
        // The service's text goes through as it is, with no "Exception: " before it.
        // caughtErrorText does add that prefix for the same type.
        QTest::newRow("plain service status")
            << std::make_exception_ptr(ServiceError("Failed to load catalog: 500")) << "Unerwarteter Fehler"
            << "Failed to load catalog: 500" << "error_outline" << red << true;
        // The fallback for a type the handler does not know: the title is general and what()
        // becomes the message.
        QTest::newRow("anything else") << std::make_exception_ptr(std::runtime_error("boom"))
                                       << "Unerwarteter Fehler" << "boom" << "error_outline" << red << true;
        // A technical text gives way to its German reason.
        QTest::newRow("plain service redirected")
            << redirected(307) << "Unerwarteter Fehler"
            << "Der Server hat die Anfrage an eine andere Adresse umgeleitet. Bitte die Serveradresse prüfen."
            << "error_outline" << red << true;
        QTest::newRow("reply not JSON") << notJson() << "Unerwarteter Fehler"
                                        << "Die Antwort des Servers ist unlesbar." << "error_outline" << red << true;
        QTest::newRow("reply nested too deep")
            << nestedTooDeep() << "Unerwarteter Fehler" << "Die Antwort des Servers ist zu tief verschachtelt."
            << "error_outline" << red << true;
        QTest::newRow("cart line without name")
            << lineWithoutName() << "Unerwarteter Fehler" << "Eine Position des Warenkorbs hat keinen Namen."
            << "error_outline" << red << true;
    }
    void handleErrorTable() {
        QFETCH(std::exception_ptr, failure);
        // handleError gets the failure only as a pointer, so the type has to be found again from
        // that; the rows cover both made and really thrown failures.
        const ErrorInfo info = ErrorHandler::handleError(failure);
        QTEST(info.title, "title");
        QTEST(info.message, "message");
        QTEST(info.icon, "icon");
        QTEST(info.color, "color");
        QTEST(info.isRetryable, "retryable");
        QCOMPARE(info.color.alpha(), 255);
    }

    // Non-retryable errors carry "OK" and stay; retryable ones close by themselves after 5 s.
    void caughtErrorTexts_data() {
        // `notDone` is the caller's clause about what did not happen. Of the rows that pass one,
        // only the redirects show it.
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("notDone");
        QTest::addColumn<QString>("text");
        const QString noSlip = QStringLiteral("es wurde kein Bon gedruckt");
        // The same failure that handleError titles "Serverfehler" gives its bare text here:
        // caughtErrorText does not use that table for a 500.
        QTest::newRow("request failure") << requestFailure(RequestFailureKind::BadResponse, 500) << "" << "failed";
        QTest::newRow("socket") << std::make_exception_ptr(SocketFailure("refused", QNetworkReply::ConnectionRefusedError))
                                << "" << "refused";
        // Passes a clause on purpose: for a failure that is no redirect the clause must not turn
        // up in the text.
        QTest::newRow("service") << std::make_exception_ptr(ServiceError("Failed to load: 500")) << noSlip
                                 << "Exception: Failed to load: 500";
        QTest::newRow("service status") << redirected(500) << "" << "Exception: Failed to update cart: 500";
        // AppError, like ServiceError, gets the "Exception: " prefix, while the runtime_error in
        // the next row does not.
        QTest::newRow("own") << std::make_exception_ptr(AppError("Nicht angemeldet")) << ""
                             << "Exception: Nicht angemeldet";
        QTest::newRow("other") << std::make_exception_ptr(std::runtime_error("boom")) << "" << "boom";
        // Technical texts give way to their German reasons; a redirect says what did not happen.
        const QString redirect = "Der Server hat die Anfrage an eine andere Adresse umgeleitet; es wurde kein Bon "
                                 "gedruckt. Bitte die Serveradresse prüfen.";
        // The clause is put after a semicolon inside the first sentence. 307 and 308 both have to
        // be recognised as redirects.
        QTest::newRow("send redirected 307") << redirected(307) << noSlip << redirect;
        QTest::newRow("send redirected 308") << redirected(308) << noSlip << redirect;
        // A redirect is recognised in a RequestFailure too, by the status of its reply. With an
        // empty clause the semicolon goes away and the sentence ends at "umgeleitet".
        QTest::newRow("shared client redirected")
            << requestFailure(RequestFailureKind::BadResponse, 302) << ""
            << "Der Server hat die Anfrage an eine andere Adresse umgeleitet. Bitte die Serveradresse prüfen.";
        // 304 lies in the 3xx range but sends nobody to another address, so a plain range check
        // from 300 to 399 would break this row.
        QTest::newRow("not modified is no redirect") << redirected(304) << "" << "Exception: Failed to update cart: 304";
        QTest::newRow("reply not JSON") << notJson() << "" << "Die Antwort des Servers ist unlesbar.";
        QTest::newRow("reply nested too deep") << nestedTooDeep() << ""
                                               << "Die Antwort des Servers ist zu tief verschachtelt.";
        QTest::newRow("cart line without name") << lineWithoutName() << ""
                                                << "Eine Position des Warenkorbs hat keinen Namen.";
        // productId is there but holds a number where text is needed. That must read as a wrong
        // value, not as a missing name.
        QTest::newRow("cart line with a wrong value")
            << thrownBy([] { CartItem::fromJson(JsonText::parse(R"({"productId": 7})")); }) << ""
            << "Eine Position des Warenkorbs enthält einen ungültigen Wert.";
        // The record is called "ZVT settings", which has no sentence of its own, so the missing
        // field is reported in general words as an incomplete answer.
        QTest::newRow("record not known by name")
            << thrownBy([] { JsonReader(JsonText::parse("{}"), QStringLiteral("ZVT settings")).requireString(QStringLiteral("host")); }) << ""
            << "Die Antwort des Servers ist unvollständig.";
    }
    void caughtErrorTexts() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, notDone);
        QTEST(caughtErrorText(error, notDone), "text");
    }

    // The German reason is for staff; the failure's own text stays for the log.
    void technicalTextStaysForTheLog() {
        // The same failures that gave German sentences above must still name the exact field,
        // limit or status here, or the log would lose the cause.
        QCOMPARE(exceptionText(lineWithoutName()), QStringLiteral("CartItem.productName: missing"));
        QCOMPARE(exceptionText(nestedTooDeep()), QStringLiteral("reply is nested deeper than 256 levels"));
        // Only the start is compared, since what follows the bracket is the detail of the
        // particular parse error.
        QVERIFY(exceptionText(notJson()).startsWith("reply is not valid JSON ("));
        QCOMPARE(exceptionText(redirected(308)), QStringLiteral("Failed to update cart: 308"));
    }

    // Follows both kinds through one MessageCenter: a 401, not retryable, has to be pressed away,
    // and a timeout, retryable, closes on its own clock.
    void errorSnackBarsByRetryability() {
        MessageCenter messages;
        ErrorHandler::showErrorSnackBar(messages, requestFailure(RequestFailureKind::BadResponse, 401));
        QVERIFY(messages.showing());
        QCOMPARE(messages.title(), QStringLiteral("Nicht autorisiert"));
        QCOMPARE(messages.actionLabel(), QStringLiteral("OK"));
        // An empty duration means that no timer is started, which the next line checks as well.
        QVERIFY(!messages.current()->duration);
        QVERIFY(!messages.autoCloseRunning());
        // Pressing "OK" has to close the bar; with no timer running nothing else here would.
        messages.pressAction();
        QVERIFY(!messages.showing());

        ErrorHandler::showErrorSnackBar(messages, requestFailure(RequestFailureKind::ReceiveTimeout));
        QCOMPARE(messages.title(), QStringLiteral("Zeitüberschreitung"));
        QVERIFY(messages.actionLabel().isEmpty());
        // The retryable bar has no action label, so these five seconds are what ends it.
        QCOMPARE(messages.current()->duration, std::optional(std::chrono::milliseconds(5000)));
        QVERIFY(messages.autoCloseRunning());
        QCOMPARE(messages.background(), QColor(0xFF9800));
    }

    // Each error snack bar shows at once; those it covers come back after it, newest first, so
    // none is lost.
    void errorSnackBarsComeBack() {
        MessageCenter messages;
        ErrorHandler::showErrorSnackBar(messages, requestFailure(RequestFailureKind::BadResponse, 403));
        ErrorHandler::showErrorSnackBar(messages, requestFailure(RequestFailureKind::BadResponse, 500));
        // Has no status mapping, so its own text becomes the message; that makes it easy to tell
        // from the two before it.
        ErrorHandler::showErrorSnackBar(messages, std::make_exception_ptr(ServiceError("Failed to x: 418")));
        QCOMPARE(messages.message(), QStringLiteral("Failed to x: 418"));
        // The 403 and the 500 were covered in turn, and both wait.
        QCOMPARE(messages.waiting(), 2);
        messages.dismiss();
        QCOMPARE(messages.title(), QStringLiteral("Serverfehler"));
        // The 500 is retryable, so its timer must run again now that it is back on screen. A bar
        // that returned without one would stay.
        QVERIFY(messages.autoCloseRunning());
        messages.dismiss();
        QCOMPARE(messages.title(), QStringLiteral("Zugriff verweigert"));
        // The 403 came first and so returns last, and it still has the action it was shown with.
        QCOMPARE(messages.actionLabel(), QStringLiteral("OK"));
        messages.dismiss();
        QVERIFY(!messages.showing());
    }
};

} // namespace tst_error_handler

// The test class is declared in a .cpp file, so the moc output is included right after; without it
// the Q_OBJECT parts would not link.
QTEST_MAIN(tst_error_handler::TestErrorHandler)
#include "tst_error_handler.moc"
