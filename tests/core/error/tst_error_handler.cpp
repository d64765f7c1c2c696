#include "core/error/caught_error_text.h"
#include "core/error/error_handler.h"
#include "core/error/message_center.h"
#include "core/network/request_failure.h"

#include <QTest>

Q_DECLARE_METATYPE(std::exception_ptr)

namespace tst_error_handler {

namespace {
std::exception_ptr requestFailure(RequestFailureKind kind, std::optional<int> status = {},
                                  std::optional<QNetworkReply::NetworkError> underlying = {}) {
    std::optional<HttpReply> reply;
    if (status) {
        reply = HttpReply{};
        reply->statusCode = *status;
    }
    return std::make_exception_ptr(RequestFailure(kind, QStringLiteral("failed"), reply, underlying));
}
} // namespace


class TestErrorHandler : public QObject {
    Q_OBJECT
private slots:
    void handleErrorTable_data() {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("retryable");
        using K = RequestFailureKind;
        const QColor orange(0xFF9800), red(0xF44336), grey(0x9E9E9E);
        const QString timeout = "Die Anfrage hat zu lange gedauert. Bitte versuchen Sie es erneut.";
        QTest::newRow("504") << requestFailure(K::BadResponse, 504) << "Fehler"
                             << "Ein Fehler ist aufgetreten (Code: 504)." << "error_outline" << red << true;
        QTest::newRow("no status") << requestFailure(K::BadResponse) << "Fehler"
                                   << "Ein Fehler ist aufgetreten (Code: null)." << "error_outline" << red << true;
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
        for (int status : {500, 502, 503})
            QTest::addRow("%d", status) << requestFailure(K::BadResponse, status) << "Serverfehler"
                                        << "Der Server hat einen Fehler. Bitte versuchen Sie es später erneut."
                                        << "cloud_off" << red << true;
        QTest::newRow("connect timeout") << requestFailure(K::ConnectionTimeout) << "Zeitüberschreitung" << timeout
                                         << "timer_off" << orange << true;
        QTest::newRow("send timeout") << requestFailure(K::SendTimeout) << "Zeitüberschreitung" << timeout
                                      << "timer_off" << orange << true;
        QTest::newRow("receive timeout") << requestFailure(K::ReceiveTimeout) << "Zeitüberschreitung" << timeout
                                         << "timer_off" << orange << true;
        QTest::newRow("cancelled") << requestFailure(K::Cancelled) << "Abgebrochen"
                                   << "Die Anfrage wurde abgebrochen." << "cancel_outlined" << grey << true;
        QTest::newRow("connection error")
            << requestFailure(K::ConnectionError, {}, QNetworkReply::ConnectionRefusedError) << "Verbindungsfehler"
            << "Keine Verbindung zum Server möglich. Bitte überprüfen Sie Ihre Internetverbindung." << "cloud_off"
            << orange << true;
        QTest::newRow("other over a socket failure")
            << requestFailure(K::Other, {}, QNetworkReply::HostNotFoundError) << "Keine Internetverbindung"
            << "Bitte überprüfen Sie Ihre Netzwerkverbindung." << "wifi_off" << orange << true;
        QTest::newRow("bad certificate") << requestFailure(K::BadCertificate, {}, QNetworkReply::SslHandshakeFailedError)
                                         << "Verbindungsfehler" << "Keine Verbindung zum Server möglich."
                                         << "cloud_off" << orange << true;
        QTest::newRow("other without cause") << requestFailure(K::Other) << "Verbindungsfehler"
                                             << "Keine Verbindung zum Server möglich." << "cloud_off" << orange << true;
        QTest::newRow("plain client socket failure")
            << std::make_exception_ptr(SocketFailure("refused", QNetworkReply::ConnectionRefusedError))
            << "Keine Internetverbindung"
            << "Bitte überprüfen Sie Ihre Netzwerkverbindung und versuchen Sie es erneut." << "wifi_off" << orange
            << true;
        QTest::newRow("plain service status")
            << std::make_exception_ptr(ServiceError("Failed to load catalog: 500")) << "Unerwarteter Fehler"
            << "Failed to load catalog: 500" << "error_outline" << red << true;
        QTest::newRow("anything else") << std::make_exception_ptr(std::runtime_error("boom"))
                                       << "Unerwarteter Fehler" << "boom" << "error_outline" << red << true;
    }
    void handleErrorTable() {
        QFETCH(std::exception_ptr, failure);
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
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("request failure") << requestFailure(RequestFailureKind::BadResponse, 500) << "failed";
        QTest::newRow("socket") << std::make_exception_ptr(SocketFailure("refused", QNetworkReply::ConnectionRefusedError))
                                << "refused";
        QTest::newRow("service") << std::make_exception_ptr(ServiceError("Failed to load: 500"))
                                 << "Exception: Failed to load: 500";
        QTest::newRow("own") << std::make_exception_ptr(AppError("Nicht angemeldet")) << "Exception: Nicht angemeldet";
        QTest::newRow("other") << std::make_exception_ptr(std::runtime_error("boom")) << "boom";
    }
    void caughtErrorTexts() {
        QFETCH(std::exception_ptr, error);
        QTEST(caughtErrorText(error), "text");
    }

    void errorSnackBarsByRetryability() {
        MessageCenter messages;
        ErrorHandler::showErrorSnackBar(messages, requestFailure(RequestFailureKind::BadResponse, 401));
        QVERIFY(messages.showing());
        QCOMPARE(messages.title(), QStringLiteral("Nicht autorisiert"));
        QCOMPARE(messages.actionLabel(), QStringLiteral("OK"));
        QVERIFY(!messages.current()->duration);
        QVERIFY(!messages.autoCloseRunning());
        messages.pressAction();
        QVERIFY(!messages.showing());

        ErrorHandler::showErrorSnackBar(messages, requestFailure(RequestFailureKind::ReceiveTimeout));
        QCOMPARE(messages.title(), QStringLiteral("Zeitüberschreitung"));
        QVERIFY(messages.actionLabel().isEmpty());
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
        ErrorHandler::showErrorSnackBar(messages, std::make_exception_ptr(ServiceError("Failed to x: 418")));
        QCOMPARE(messages.message(), QStringLiteral("Failed to x: 418"));
        QCOMPARE(messages.waiting(), 2);
        messages.dismiss();
        QCOMPARE(messages.title(), QStringLiteral("Serverfehler"));
        QVERIFY(messages.autoCloseRunning());
        messages.dismiss();
        QCOMPARE(messages.title(), QStringLiteral("Zugriff verweigert"));
        QCOMPARE(messages.actionLabel(), QStringLiteral("OK"));
        messages.dismiss();
        QVERIFY(!messages.showing());
    }
};

} // namespace tst_error_handler

QTEST_MAIN(tst_error_handler::TestErrorHandler)
#include "tst_error_handler.moc"
