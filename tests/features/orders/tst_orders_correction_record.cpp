// The order history's corrections in the record of unsettled requests, against the fake backend
// on the test's clock: written before the request leaves, held at once by a till killed and
// started again, read again at their time against a backend that acted late or not at all; one
// correction of an invoice at a time, whatever its kind; a correction that ended unchecked asks
// "Zuerst prüfen" before the next one, and an answer counts only for the state it was asked about.
#include "core/app_services.h"
#include "core/dialogs/dialog_service.h"
#include "core/error/message_center.h"
#include "core/network/api_client.h"
#include "core/providers/order_history_payment_methods_provider.h"
#include "core/services/pending_invoice_corrections.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/recheck_timers.h"
#include "features/orders/cancel_invoice_dialog_state.h"
#include "features/orders/change_payment_dialog_state.h"
#include "features/orders/orders_correction_check.h"
#include "features/orders/orders_correction_texts.h"
#include "features/orders/orders_screen_state.h"
#include "features/orders/restore_invoice_dialog_state.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "fake_timer_source.h"
#include "test_env.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;

namespace tst_orders_correction_record {

namespace {

const QString ordersPath = QStringLiteral("/api/pos/orders/b1");

QString pathOf(const QString &action) {
    if (action == QLatin1String("cancel"))
        return QStringLiteral("/api/pos/orders/cancel");
    if (action == QLatin1String("restore"))
        return QStringLiteral("/api/pos/orders/restore");
    return QStringLiteral("/api/pos/orders/change-payment");
}

InvoiceCorrectionKind kindOf(const QString &action) { return *OrdersCorrectionCheck::kindOf(action); }

QJsonObject invoice() {
    return QJsonObject{{"id", "o1"},           {"seatId", "/seat/t4"},   {"sectionId", "sec-gastraum"},
                       {"seatName", "Tisch 4"}, {"sectionName", "Gastraum"}, {"invoiceNumber", "2024017"},
                       {"invoicePrefix", "RE-"}, {"paymentMethod", "Bar"},  {"staffName", "Anna Berger"},
                       {"createdAt", "2026-12-14T11:00:00Z"}, {"subtotal", 10.0}, {"tax", 1.9},
                       {"total", 11.9},         {"tip", 0},               {"isPaid", true},
                       {"isCanceled", false},   {"items", QJsonArray{}}};
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

const QString checkFirstQuestion =
    QStringLiteral("Ob die letzte Wiederherstellung von RE-2024017 angekommen ist, ist ungeklärt: %1. Bitte zuerst die "
                   "Rechnungen neu laden und RE-2024017 prüfen. Ist sie storniert, ist die Wiederherstellung "
                   "angekommen. Nur fortfahren, wenn nicht.");

} // namespace

class TestOrdersCorrectionRecord : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<OrdersScreenState> state;
    FakeTimerSource *timers = nullptr; // owned by the services

    AppServices &app() { return env->services(); }
    FakeBackend &backend() { return env->backend(); }
    DialogService &dialogs() { return app().dialogs(); }
    const MessageCenter &messages() { return app().messages(); }
    qsizetype requests(const QString &path) { return backend().requestsTo(path).size(); }

    void useFakeTimers(AppServices &services) {
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        services.useTimers(std::move(fake));
    }
    // The history of b1 with invoice o1 open, on a visit of its own.
    void openHistory() {
        state = std::make_unique<OrdersScreenState>();
        state->setBranchId("b1");
        state->bind(app());
        QTRY_COMPARE(state->viewState(), QStringLiteral("data"));
        state->selectFilter("all");
        state->selectOrder(0);
        QVERIFY(state->hasSelection());
    }
    void loadMethods() {
        app().orderHistoryPaymentMethods().ensureLoaded();
        QTRY_VERIFY(app().orderHistoryPaymentMethods().peek().hasData());
    }
    // Taps the correction and answers its dialog as staff would: a preset reason,
    // "Wiederherstellen", or the fourth method ("Gutschein").
    void correct(const QString &action) {
        state->runAction(action);
        QTRY_VERIFY(dialogs().top());
        if (auto *cancel = dialogs().top<CancelInvoiceDialogState>()) {
            cancel->choosePreset(0);
            cancel->confirm();
        } else if (auto *restore = dialogs().top<RestoreInvoiceDialogState>()) {
            restore->confirm();
        } else {
            QVERIFY(dialogs().top<ChangePaymentDialogState>());
            dialogs().top<ChangePaymentDialogState>()->choose(3);
            dialogs().top<ChangePaymentDialogState>()->confirm();
        }
    }
    // The till is killed while the request is held: nothing is written after this moment, and a
    // till started on the same files at the same time reads the record as it was left.
    void killAndStart() {
        const QString file = app().unsettledRequests().filePath();
        const QByteArray left = fileBytes(file);
        state.reset();
        env->restartServices([this, file, left](AppServices &services) {
            writeFile(file, left);
            useFakeTimers(services);
        });
    }
    void advance(std::chrono::milliseconds by) {
        timers->advance(by);
        QCoreApplication::processEvents();
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        useFakeTimers(app());
        backend().state().insert("orders", QJsonArray{invoice()});
    }
    void cleanup() {
        state.reset();
        QTest::qWait(20);
        env.reset();
    }

    // The correction is in the record before it leaves; the till is killed while the backend
    // holds it. Started again, the till holds the invoice (and a restore's table) at once: every
    // correction of the invoice sends nothing and says until when to wait. At the re-read time the
    // till reads the list by itself: a correction the backend made late is named in a message that
    // stays; one it did not make is offered again. The request reached the backend once.
    void aCorrectionOutlivesARestart_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("landed");
        QTest::addColumn<QString>("noun");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("restore, made late")
            << "restore" << true << "Wiederherstellung"
            << "Geprüft: Die Wiederherstellung von RE-2024017 ist angekommen – die Rechnung ist storniert und ihr "
               "Tisch wieder geöffnet.";
        QTest::newRow("restore, not made")
            << "restore" << false << "Wiederherstellung"
            << "Geprüft: Die Wiederherstellung von RE-2024017 ist nicht angekommen – die Rechnung ist nicht storniert. "
               "Sie kann erneut wiederhergestellt werden.";
        QTest::newRow("cancel, made late")
            << "cancel" << true << "Stornierung"
            << "Geprüft: Die Stornierung von RE-2024017 ist angekommen – die Rechnung ist storniert.";
        QTest::newRow("cancel, not made")
            << "cancel" << false << "Stornierung"
            << "Geprüft: Die Stornierung von RE-2024017 ist nicht angekommen – die Rechnung ist nicht storniert. Sie "
               "kann erneut storniert werden.";
        QTest::newRow("change of payment, made late")
            << "changePayment" << true << "Änderung der Zahlungsart"
            << "Geprüft: Die Änderung der Zahlungsart von RE-2024017 ist angekommen – die Zahlungsart ist jetzt "
               "„Gutschein“.";
        QTest::newRow("change of payment, not made")
            << "changePayment" << false << "Änderung der Zahlungsart"
            << "Geprüft: Die Änderung der Zahlungsart von RE-2024017 ist nicht angekommen – die Zahlungsart ist weiter "
               "„Bar“. Sie kann erneut geändert werden.";
    }
    void aCorrectionOutlivesARestart() {
        QFETCH(QString, action);
        QFETCH(bool, landed);
        QFETCH(QString, noun);
        QFETCH(QString, outcome);
        const QString path = pathOf(action);
        openHistory();
        loadMethods();
        backend().setFault(path, FakeFault::heldUntilActedOn(), "POST");
        correct(action);
        QTRY_COMPARE(requests(path), 1);

        // Written before it left, with what its re-read needs.
        const QJsonArray written = QJsonDocument::fromJson(fileBytes(app().unsettledRequests().filePath()))
                                       .object()
                                       .value("requests")
                                       .toArray();
        QCOMPARE(written.size(), 1);
        const QJsonObject entry = written.first().toObject();
        QCOMPARE(entry.value("kind").toString(), action);
        QCOMPARE(entry.value("state").toString(), QStringLiteral("sending"));
        QCOMPARE(entry.value("invoiceId").toString(), QStringLiteral("o1"));
        QCOMPARE(entry.value("invoiceNumber").toString(), QStringLiteral("RE-2024017"));
        QCOMPARE(entry.value("branch").toString(), QStringLiteral("b1"));
        QCOMPARE(entry.value("seat").toString(), action == "restore" ? QStringLiteral("t4") : QString());
        QCOMPARE(entry.value("details").toObject().value("paymentMethod").toString(),
                 action == "changePayment" ? QStringLiteral("Gutschein") : QString());
        QCOMPARE(entry.value("details").toObject().value("paymentMethodBefore").toString(), QStringLiteral("Bar"));

        killAndStart();
        QVERIFY(app().invoiceCorrections().holding("o1"));
        QCOMPARE(bool(app().unsettledRequests().seatHold("b1", "/seat/t4")), action == "restore");
        openHistory();
        const QString wait = QStringLiteral("Die letzte %1 von RE-2024017 wird noch geprüft – bitte bis 12:01:05 Uhr "
                                            "warten").arg(noun);
        for (const QString &tapped : QStringList{"cancel", "restore", "changePayment"}) {
            state->runAction(tapped);
            await(state->settled()); // its read of the list has come
            QCOMPARE(messages().message(), wait);
            QVERIFY(!dialogs().top());
        }
        QCOMPARE(messages().actionLabel(), QStringLiteral("OK"));

        if (landed)
            backend().actOnHeld(); // the held request lands after the till was killed
        advance(64s);
        QTest::qWait(100);
        QCOMPARE(messages().message(), wait); // not before its time
        advance(1s);
        QTRY_COMPARE(messages().message(), outcome);
        QCOMPARE(messages().actionLabel(), QStringLiteral("OK"));
        QVERIFY(!messages().autoCloseRunning());
        QVERIFY(!app().invoiceCorrections().holding("o1"));
        QVERIFY(app().unsettledRequests().entries([](const UnsettledRequest &) { return true; }).isEmpty());
        QCOMPARE(requests(path), 1);
        if (landed)
            return;
        backend().clearFault(path);
        loadMethods();
        openHistory();
        correct(action); // offered again
        QTRY_COMPARE(requests(path), 2);
    }

    // One correction of an invoice at a time, whatever its kind: while one is on its way or its
    // outcome is open, the others send nothing and say the same wait (a restore and a
    // cancellation of one invoice would both cancel it).
    void crossedCorrectionsSendNothing_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("replyLost");
        QTest::addColumn<QString>("wait");
        const QString checked = "Die letzte %1 von RE-2024017 wird noch geprüft – bitte bis 12:00:05 Uhr warten";
        const QString onItsWay = "Die %1 von RE-2024017 läuft noch – bitte auf ihr Ergebnis warten";
        QTest::newRow("restore checked, then cancel") << "restore" << "cancel" << true
                                                      << checked.arg("Wiederherstellung");
        QTest::newRow("cancel checked, then restore") << "cancel" << "restore" << true << checked.arg("Stornierung");
        QTest::newRow("change of payment checked, then restore")
            << "changePayment" << "restore" << true << checked.arg("Änderung der Zahlungsart");
        QTest::newRow("restore checked, then change of payment")
            << "restore" << "changePayment" << true << checked.arg("Wiederherstellung");
        QTest::newRow("restore on its way, then cancel") << "restore" << "cancel" << false
                                                         << onItsWay.arg("Wiederherstellung");
        QTest::newRow("cancel on its way, then change of payment")
            << "cancel" << "changePayment" << false << onItsWay.arg("Stornierung");
    }
    void crossedCorrectionsSendNothing() {
        QFETCH(QString, first);
        QFETCH(QString, then);
        QFETCH(bool, replyLost);
        QFETCH(QString, wait);
        openHistory();
        loadMethods();
        if (replyLost)
            app().apiClient().setTimeouts(5s, 400ms);
        backend().setFault(pathOf(first), FakeFault::heldUntilActedOn(), "POST");
        correct(first);
        QTRY_COMPARE(requests(pathOf(first)), 1);
        if (replyLost) {
            QTRY_VERIFY_WITH_TIMEOUT(app().invoiceCorrections().unsettled(kindOf(first), "o1"), 10000);
            openHistory(); // the unknown outcome closed the detail shown
        }
        state->runAction(then);
        QTRY_COMPARE(messages().message(), wait);
        QTest::qWait(100);
        QVERIFY(!dialogs().top());
        QCOMPARE(requests(pathOf(then)), 0);
        QCOMPARE(requests(pathOf(first)), 1);
    }

    // A correction that ends unchecked (its re-reads failed past their bound, or its invoice was
    // not in the list) holds no longer, but the next correction of its invoice asks "Zuerst
    // prüfen", saying until when it could not be checked: "Abbrechen" sends nothing, "Geprüft"
    // ends the old one and lets the new one go on to its own dialog. One the till left unchecked by
    // a change of server is never read on the other server, and is read again at once when the till
    // comes back: not landed, it is said so and nothing asks.
    void anUncheckedCorrectionAsksFirst_data() {
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("message");
        QTest::newRow("re-reads failing past their bound")
            << "bound"
            << "Wiederherstellung von RE-2024017 (Tisch 4) konnte nicht geprüft werden – bitte unter „Rechnungen“ prüfen";
        QTest::newRow("not in the list")
            << "notInList" << OrdersCorrectionTexts::notInList(InvoiceCorrectionKind::restore, "RE-2024017");
        QTest::newRow("another server meanwhile, read again on the return")
            << "otherServer"
            << "Nicht geprüft, weil der Server gewechselt wurde: Wiederherstellung von RE-2024017 (Tisch 4). Ob gebucht "
               "wurde, ist unbekannt – bitte auf dem Server ";
    }
    void anUncheckedCorrectionAsksFirst() {
        QFETCH(QString, why);
        QFETCH(QString, message);
        openHistory();
        app().apiClient().setTimeouts(5s, 400ms);
        backend().setFault(pathOf("restore"), FakeFault::heldUntilActedOn(), "POST");
        correct("restore");
        QTRY_VERIFY_WITH_TIMEOUT(app().invoiceCorrections().unsettled(InvoiceCorrectionKind::restore, "o1"), 10000);
        QTRY_COMPARE(state->viewState(), QStringLiteral("data")); // loaded anew after the unknown outcome
        state.reset();
        if (why == "bound") {
            backend().setFault(ordersPath, FakeFault::answering(500), "GET");
            advance(6s);
            QTRY_VERIFY(messages().message().contains("konnte noch nicht geprüft werden"));
            advance(10min);
            QTRY_COMPARE(messages().message(), message);
            backend().clearFault(ordersPath);
        } else if (why == "notInList") {
            backend().state().insert("orders", QJsonArray{});
            advance(6s);
            QTRY_COMPARE(messages().message(), message);
            backend().state().insert("orders", QJsonArray{invoice()});
        } else {
            app().apiConfig().customServerUrl = QStringLiteral("http://127.0.0.1:9");
            emit app().serverChanged();
            QVERIFY2(messages().message().startsWith(message), qPrintable(messages().message()));
            const qsizetype reads = requests(ordersPath);
            advance(20min);
            QTest::qWait(100);
            QCOMPARE(requests(ordersPath), reads); // nothing is read of the server it went to
            app().apiConfig().customServerUrl = backend().baseUrl();
            emit app().serverChanged();
            advance(1ms); // read at the next turn
            QTRY_COMPARE(messages().message(),
                         OrdersCorrectionTexts::notLanded(InvoiceCorrectionKind::restore, "RE-2024017", QString()));
            QCOMPARE(messages().waiting(), 0);
            QCOMPARE(requests(ordersPath), reads + 1);
            QVERIFY(!app().invoiceCorrections().holding("o1"));
            QVERIFY(!app().invoiceCorrections().askingFirst("o1"));
            return;
        }
        QVERIFY(!app().invoiceCorrections().holding("o1"));
        QVERIFY(app().invoiceCorrections().askingFirst("o1"));
        // Since the end of its checks: the bound, or the read that did not find it.
        const QString question = checkFirstQuestion.arg(
            "sie konnte bis " + RecheckTimers::minuteText(app().invoiceCorrections().askingFirst("o1")->askingSince) +
            " Uhr nicht geprüft werden");

        openHistory();
        state->runAction("cancel");
        ConfirmDialogState *asking = nullptr;
        QTRY_VERIFY((asking = dialogs().top<ConfirmDialogState>()));
        QCOMPARE(asking->title(), QStringLiteral("Zuerst prüfen"));
        QCOMPARE(asking->text(), question);
        QCOMPARE(asking->confirmLabel(), QStringLiteral("Geprüft"));
        asking->cancel();
        QTest::qWait(100);
        QVERIFY(!dialogs().top());
        QVERIFY(app().invoiceCorrections().askingFirst("o1"));

        state->runAction("cancel");
        QTRY_VERIFY(dialogs().top<ConfirmDialogState>());
        dialogs().top<ConfirmDialogState>()->confirm();
        QTRY_VERIFY(dialogs().top<CancelInvoiceDialogState>());
        QVERIFY(!app().invoiceCorrections().askingFirst("o1"));
        dialogs().top<CancelInvoiceDialogState>()->choosePreset(0);
        dialogs().top<CancelInvoiceDialogState>()->confirm();
        QTRY_COMPARE(requests(pathOf("cancel")), 1);
        QCOMPARE(requests(pathOf("restore")), 1);
    }

    // "Geprüft" counts only for the state it was asked about: an entry settled while the question
    // was open sends nothing; one that changed is asked about anew, and only that answer goes on.
    void anAnswerCountsOnlyForWhatItAsked_data() {
        QTest::addColumn<bool>("settledMeanwhile");
        QTest::newRow("settled meanwhile") << true;
        QTest::newRow("changed meanwhile") << false;
    }
    void anAnswerCountsOnlyForWhatItAsked() {
        QFETCH(bool, settledMeanwhile);
        UnsettledInvoiceCorrection unchecked;
        unchecked.kind = InvoiceCorrectionKind::restore;
        unchecked.state = UnsettledRequest::State::askFirst;
        unchecked.askReason = UnsettledRequest::AskReason::uncheckable;
        unchecked.branchId = "b1";
        unchecked.orderId = "o1";
        unchecked.invoiceNumber = "RE-2024017";
        unchecked.seatId = "/seat/t4";
        unchecked.sentAt = env->clock().now().addSecs(-3600);
        unchecked.recheckAt = unchecked.sentAt.addSecs(65);
        unchecked.label = "Wiederherstellung von RE-2024017 (Tisch 4)";
        QVERIFY(app().unsettledRequests().write(unchecked.toEntry()));
        const QString key = PendingInvoiceCorrections::keyOf(InvoiceCorrectionKind::restore, "o1");

        openHistory();
        state->runAction("cancel");
        QTRY_VERIFY(dialogs().top<ConfirmDialogState>());
        if (settledMeanwhile)
            QVERIFY(app().unsettledRequests().settle(key));
        else
            QVERIFY(app().unsettledRequests().askFirst(key, UnsettledRequest::AskReason::otherServer));
        dialogs().top<ConfirmDialogState>()->confirm();
        if (settledMeanwhile) {
            QTest::qWait(100);
            QVERIFY(!dialogs().top());
            state->runAction("cancel"); // nothing asks any more
            QTRY_VERIFY(dialogs().top<CancelInvoiceDialogState>());
        } else {
            ConfirmDialogState *anew = nullptr;
            QTRY_VERIFY((anew = dialogs().top<ConfirmDialogState>()));
            QCOMPARE(anew->text(), checkFirstQuestion.arg("die Kasse hat vor der Prüfung den Server gewechselt"));
            anew->confirm();
            QTRY_VERIFY(dialogs().top<CancelInvoiceDialogState>());
        }
        QCOMPARE(requests(pathOf("cancel")), 0);
        QVERIFY(!app().invoiceCorrections().askingFirst("o1"));
    }
};

} // namespace tst_orders_correction_record

QTEST_GUILESS_MAIN(tst_orders_correction_record::TestOrdersCorrectionRecord)
#include "tst_orders_correction_record.moc"
