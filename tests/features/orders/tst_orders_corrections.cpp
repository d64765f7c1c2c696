// Corrections of an invoice from the order history, against the fake backend: the cancel dialog
// and its request, the restore with its one-at-a-time guard and its word on the invoice's table,
// the change of payment method on the methods loaded once per run, a screen that goes while a
// request runs, and corrections whose reply leaves open whether the backend acted, settled by a
// re-read before they can be sent again.
#include "core/app_services.h"
#include "core/network/api_client.h"
#include "core/error/message_center.h"
#include "core/providers/order_history_payment_methods_provider.h"
#include "features/orders/cancel_invoice_dialog_state.h"
#include "features/orders/change_payment_dialog_state.h"
#include "features/orders/orders_correction_check.h"
#include "features/orders/orders_correction_texts.h"
#include "features/orders/orders_screen_state.h"
#include "features/orders/restore_invoice_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "core/services/pending_invoice_corrections.h"
#include "fake_timer_source.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;

namespace tst_orders_corrections {

namespace {

const QString ordersPath = QStringLiteral("/api/pos/orders/b1");
const QString cancelPath = QStringLiteral("/api/pos/orders/cancel");
const QString restorePath = QStringLiteral("/api/pos/orders/restore");
const QString changePaymentPath = QStringLiteral("/api/pos/orders/change-payment");
const QString paymentsPath = QStringLiteral("/api/pos/payments");

QJsonObject invoice(const QString &id, const QString &paymentMethod = "Bar") {
    return QJsonObject{{"id", id},           {"seatId", "/seat/t4"},   {"sectionId", "sec-gastraum"},
                       {"seatName", "Tisch 4"}, {"sectionName", "Gastraum"}, {"invoiceNumber", "2024017"},
                       {"invoicePrefix", "RE-"}, {"paymentMethod", paymentMethod}, {"staffName", "Anna Berger"},
                       {"createdAt", "2026-12-14T11:00:00Z"}, {"subtotal", 10.0}, {"tax", 1.9},
                       {"total", 11.9},         {"tip", 0},               {"isPaid", true},
                       {"isCanceled", false},   {"items", QJsonArray{}}};
}

// The units of the seat's carts in the backend.
int unitsOnSeat(const QJsonObject &state, const QString &seatId) {
    int units = 0;
    for (const QJsonValue &cart : state.value("carts").toArray()) {
        if (cart["seatId"].toString().endsWith(seatId.section('/', -1))) {
            for (const QJsonValue &line : cart["items"].toArray())
                units += line["quantity"].toInt();
        }
    }
    return units;
}

} // namespace

class TestOrdersCorrections : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<OrdersScreenState> state;
    QStringList toasts; // "<icon> <text>"

    AppServices &app() { return env->services(); }
    FakeBackend &backend() { return env->backend(); }
    DialogService &dialogs() { return app().dialogs(); }
    qsizetype requests(const QString &path) { return backend().requestsTo(path).size(); }
    static QString icon(ToastType type) { return toastStyle(type).icon; }

    // The history of b1 with order o1 open.
    void openOrder(const QString &paymentMethod = "Bar") { openOrder(invoice("o1", paymentMethod)); }
    void openOrder(const QJsonObject &order) {
        backend().state().insert("orders", QJsonArray{order});
        openScreen(state);
    }
    // A visit of the history of b1 with the first order open.
    void openScreen(std::unique_ptr<OrdersScreenState> &screen) {
        screen = std::make_unique<OrdersScreenState>();
        screen->setBranchId("b1");
        screen->bind(app());
        QTRY_COMPARE(screen->viewState(), QStringLiteral("data"));
        screen->selectFilter("all");
        screen->selectOrder(0);
        QVERIFY(screen->hasSelection());
    }
    // A change of payment needs the methods: the first tap of a run loads them.
    void loadMethodsFor(const QString &action) {
        if (action != "changePayment")
            return;
        state->runAction(action);
        QTRY_VERIFY(app().orderHistoryPaymentMethods().peek().hasData());
    }
    // Answers the correction's dialog as staff would: a preset reason, "Wiederherstellen", or the
    // fourth method ("Gutschein").
    void confirmDialog() {
        if (auto *cancel = dialogs().top<CancelInvoiceDialogState>()) {
            cancel->choosePreset(0);
            cancel->confirm();
        } else if (auto *restore = dialogs().top<RestoreInvoiceDialogState>()) {
            restore->confirm();
        } else {
            dialogs().top<ChangePaymentDialogState>()->choose(3);
            dialogs().top<ChangePaymentDialogState>()->confirm();
        }
    }
    QStringList actionStates() const {
        QStringList out;
        for (const QVariant &button : state->detail().value("actions").toList())
            out.append(button.toMap().value("action").toString() + (button.toMap().value("enabled").toBool() ? "" : " -"));
        return out;
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        toasts.clear();
        connect(&app().messages(), &MessageCenter::currentChanged, this, [this] {
            if (env && app().messages().showing())
                toasts.append(app().messages().icon() + " " + app().messages().message());
        });
    }
    void cleanup() {
        state.reset();
        QTest::qWait(20);
        env.reset();
    }

    // What the dialog sends: a preset, a preset edited, blanks as typed; an empty field or
    // "Abbrechen" sends nothing.
    void cancelDialog_data() {
        QTest::addColumn<int>("preset");      // -1: none tapped
        QTest::addColumn<QString>("typed");   // null: nothing typed
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("sent");    // null: nothing sent
        QTest::newRow("preset") << 2 << QString() << true << "Küchenfehler";
        QTest::newRow("preset, then edited") << 2 << "Küchenfehler, Tisch 4" << true << "Küchenfehler, Tisch 4";
        QTest::newRow("blanks go as typed") << -1 << "  " << true << "  ";
        QTest::newRow("empty field") << -1 << QString() << true << QString();
        QTest::newRow("Abbrechen") << 0 << QString() << false << QString();
    }
    void cancelDialog() {
        QFETCH(int, preset);
        QFETCH(QString, typed);
        QFETCH(bool, confirmed);
        QFETCH(QString, sent);
        openOrder();
        state->runAction("cancel");
        CancelInvoiceDialogState *dialog = nullptr;
        QTRY_VERIFY((dialog = dialogs().top<CancelInvoiceDialogState>()));
        QCOMPARE(dialog->invoiceNumber(), QStringLiteral("RE-2024017"));
        QCOMPARE(dialog->presets(), QStringList({"Gast hat storniert", "Falsche Bestellung", "Küchenfehler", "Andere Gründe"}));
        QCOMPARE(dialog->selectedPreset(), -1);
        if (preset >= 0) {
            dialog->choosePreset(preset);
            QCOMPARE(dialog->selectedPreset(), preset);
            QCOMPARE(dialog->reason(), dialog->presets().at(preset));
        }
        if (!typed.isNull()) {
            dialog->editReason(typed);
            QCOMPARE(dialog->selectedPreset(), -1); // the highlight is gone
        }
        confirmed ? dialog->confirm() : dialog->cancel();
        if (sent.isNull()) {
            QTest::qWait(100);
            QCOMPARE(requests(cancelPath), 0);
            QVERIFY(toasts.isEmpty());
            QVERIFY(state->hasSelection());
            return;
        }
        QTRY_COMPARE(toasts, QStringList{icon(ToastType::Info) + " Rechnung storniert"});
        const QList<FakeRequest> posts = backend().requestsTo(cancelPath);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(posts.first().body).object(), (QJsonObject{{"orderId", "o1"}, {"reason", sent}}));
        QVERIFY(!state->hasSelection()); // the detail closed
        QTRY_COMPARE(requests(ordersPath), 2);
        QTRY_COMPARE(state->cards().first().toMap().value("statusText").toString(), QStringLiteral("Storniert"));
    }

    // Cancelling books nothing back: each part not paid in cash is named with its amount in one
    // message that stays until "OK" (a card part to refund at the terminal, a voucher part to
    // credit again in the back office); an invoice paid in cash alone gets the plain toast. Card
    // methods are those the payments list marks "isCard" (with or without a terminal); a voucher
    // is known by the name the backend books it under. Without the payments list cash cannot be
    // told from card, so every part is named as possibly by card.
    void cancelTellsWhatToGiveBack_data() {
        QTest::addColumn<QString>("paymentMethod");
        QTest::addColumn<double>("total");
        QTest::addColumn<QJsonArray>("splits");
        QTest::addColumn<bool>("methodsFail");
        QTest::addColumn<QStringList>("lines"); // empty: the plain toast
        const auto split = [](const QString &method, double amount) {
            return QJsonObject{{"paymentMethod", method}, {"amount", amount}};
        };
        const QString voucher = "• Gutschein: 30,00 € im Backoffice prüfen und dem Gutschein wieder gutschreiben";
        QTest::newRow("Gutschein + Karte")
            << "Gutschein + Karte" << 47.8 << QJsonArray{split("Gutschein", 30), split("Karte", 17.8)} << false
            << QStringList{voucher, "• Karte: 17,80 € am Kartenterminal"};
        QTest::newRow("Karte") << "Karte" << 11.9 << QJsonArray{} << false
                               << QStringList{"• Karte: 11,90 € am Kartenterminal"};
        QTest::newRow("Bar") << "Bar" << 11.9 << QJsonArray{} << false << QStringList{};
        QTest::newRow("Gutschein + Bar") << "Gutschein + Bar" << 35.5
                                         << QJsonArray{split("Gutschein", 30), split("Bar", 5.5)} << false
                                         << QStringList{voucher};
        QTest::newRow("Bar + Karte split")
            << "Bar + Karte" << 20.0 << QJsonArray{split("Bar", 8), split("EC-Karte (manuell)", 12)} << false
            << QStringList{"• EC-Karte (manuell): 12,00 € am Kartenterminal"};
        QTest::newRow("a card method's name in other letters") << "karte" << 11.9 << QJsonArray{} << false
                                                               << QStringList{};
        QTest::newRow("payments list not readable")
            << "Gutschein + Bar" << 35.5 << QJsonArray{split("Gutschein", 30), split("Bar", 5.5)} << true
            << QStringList{voucher, "• Bar: 5,50 € – Zahlungsarten nicht geladen: falls mit Karte bezahlt, am "
                                    "Kartenterminal"};
    }
    void cancelTellsWhatToGiveBack() {
        QFETCH(QString, paymentMethod);
        QFETCH(double, total);
        QFETCH(QJsonArray, splits);
        QFETCH(bool, methodsFail);
        QFETCH(QStringList, lines);
        if (methodsFail)
            backend().setFault(paymentsPath, FakeFault::answering(500));
        QJsonObject order = invoice("o1", paymentMethod);
        order.insert("total", total);
        if (!splits.isEmpty())
            order.insert("paymentSplits", splits);
        openOrder(order);

        state->runAction("cancel");
        QTRY_VERIFY(dialogs().top<CancelInvoiceDialogState>());
        dialogs().top<CancelInvoiceDialogState>()->choosePreset(0);
        dialogs().top<CancelInvoiceDialogState>()->confirm();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(requests(cancelPath), 1);
        QCOMPARE(requests(paymentsPath), 1); // loaded while the reason was chosen, not again
        QVERIFY(!state->hasSelection());
        const MessageCenter &messages = app().messages();
        if (lines.isEmpty()) {
            QCOMPARE(toasts, QStringList{icon(ToastType::Info) + " Rechnung storniert"});
            QVERIFY(messages.isToast());
            return;
        }
        QCOMPARE(messages.title(), QStringLiteral("Rechnung RE-2024017 storniert"));
        QCOMPARE(messages.message(),
                 (QStringList{"Die Stornierung bucht nichts zurück. Bitte erstatten:"} + lines).join('\n'));
        QCOMPARE(messages.actionLabel(), QStringLiteral("OK"));
        QVERIFY(!messages.autoCloseRunning()); // stays until confirmed
        QTRY_COMPARE(requests(ordersPath), 2);
        QVERIFY(messages.showing()); // the reload leaves it
        app().messages().pressAction();
        QVERIFY(!messages.showing());
    }

    // Staff left the history while the cancellation ran: what is owed is told all the same.
    void refundsAreToldAfterTheScreenWent() {
        openOrder("Karte");
        backend().setFault(cancelPath, FakeFault::delayed(500));
        state->runAction("cancel");
        QTRY_VERIFY(dialogs().top<CancelInvoiceDialogState>());
        dialogs().top<CancelInvoiceDialogState>()->choosePreset(0);
        dialogs().top<CancelInvoiceDialogState>()->confirm();
        QTRY_COMPARE(requests(cancelPath), 1);
        state.reset();
        QTRY_COMPARE(app().messages().title(), QStringLiteral("Rechnung RE-2024017 storniert"));
        QVERIFY(app().messages().message().endsWith("• Karte: 11,90 € am Kartenterminal"));
        QCOMPARE(requests(ordersPath), 1);
    }

    void refusedCancelKeepsTheDetail() {
        openOrder();
        backend().setFault(cancelPath, {409, 0, false, "{\"message\":\"kaputt\"}"});
        state->runAction("cancel");
        QTRY_VERIFY(dialogs().top<CancelInvoiceDialogState>());
        dialogs().top<CancelInvoiceDialogState>()->choosePreset(0);
        dialogs().top<CancelInvoiceDialogState>()->confirm();
        QTRY_COMPARE(toasts.size(), 1);
        QVERIFY2(toasts.first().startsWith(icon(ToastType::Info) + " Fehler: "), qPrintable(toasts.first()));
        QVERIFY(state->hasSelection());
        QCOMPARE(requests(ordersPath), 1);
    }

    // One restore at a time: the button is disabled while the request runs and a second restore
    // sends nothing; it is enabled again after success or failure.
    void restore_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::newRow("success") << 200 << icon(ToastType::Success) + " Rechnung wurde wiederhergestellt.";
        QTest::newRow("409") << 409 << icon(ToastType::Error) + " Fehler beim Wiederherstellen: ";
    }
    void restore() {
        QFETCH(int, status);
        QFETCH(QString, toast);
        openOrder();
        // Held until the second tap below has surely come, on a loaded machine too.
        backend().setFault(restorePath, {status == 200 ? 0 : status, 2000, false, "{}"});
        state->runAction("restore");
        RestoreInvoiceDialogState *dialog = nullptr;
        QTRY_VERIFY((dialog = dialogs().top<RestoreInvoiceDialogState>()));
        QCOMPARE(dialog->text(), QStringLiteral("Rechnung RE-2024017 stornieren und den Tisch wieder öffnen?"));
        dialog->confirm();
        QTRY_VERIFY(state->isRestoring());
        QVERIFY(actionStates().contains("restore -"));
        state->runAction("restore"); // disabled: no dialog, nothing sent
        QTRY_COMPARE(requests(restorePath), 1);
        QVERIFY(!dialogs().top());
        QTRY_VERIFY(!state->isRestoring());
        QCOMPARE(requests(restorePath), 1);
        QCOMPARE(backend().requestsTo(restorePath).first().body, QByteArray("{\"orderId\":\"o1\"}"));
        QVERIFY2(toasts.value(0).startsWith(toast), qPrintable(toasts.join(" | ")));
        if (status == 200) {
            QVERIFY(!state->hasSelection());
            QTRY_COMPARE(requests(ordersPath), 2);
            // The demo backend opened the seat again with the invoice's lines.
            bool reopened = false;
            for (const QJsonValue &cart : backend().state().value("carts").toArray())
                reopened = reopened || cart["id"].toString() == "cart-o1";
            QVERIFY(reopened);
        } else {
            QVERIFY(state->hasSelection());
            QVERIFY(actionStates().contains("restore"));
        }
    }

    // While a correction of the invoice runs, a second one of the kind cannot start, on this
    // screen or on the history opened anew; once it has ended it can.
    void oneCorrectionOfAKindAtATime_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("cancel") << "cancel" << cancelPath;
        QTest::newRow("restore") << "restore" << restorePath;
        QTest::newRow("change of payment") << "changePayment" << changePaymentPath;
    }
    void oneCorrectionOfAKindAtATime() {
        QFETCH(QString, action);
        QFETCH(QString, path);
        openOrder();
        loadMethodsFor(action);
        // Held until the taps below have surely come, on a loaded machine too.
        backend().setFault(path, FakeFault::delayed(2000), "POST");
        state->runAction(action);
        QTRY_VERIFY(dialogs().top());
        confirmDialog();
        QTRY_VERIFY(actionStates().contains(action + " -"));
        state->runAction(action); // disabled: no dialog, nothing sent
        QVERIFY(!dialogs().top());

        std::unique_ptr<OrdersScreenState> reopened;
        openScreen(reopened);
        reopened->runAction(action);
        QVERIFY(!dialogs().top());
        QTRY_COMPARE(requests(path), 1);

        QTRY_VERIFY(!app().invoiceCorrections().isRunning(*OrdersCorrectionCheck::kindOf(action), "o1"));
        QCOMPARE(requests(path), 1);
        if (action == "changePayment") { // a detail that stays offers it again
            QVERIFY(actionStates().contains(action));
            state->runAction(action);
            QTRY_VERIFY(dialogs().top<ChangePaymentDialogState>());
        }
    }

    // The methods load at the first tap and stay for the run; the dialog preselects the current
    // method and sends the chosen name; the detail stays open.
    void changePayment() {
        openOrder("Karte");
        state->runAction("changePayment");
        QCOMPARE(toasts, QStringList{icon(ToastType::Info) + " Lade Zahlungsarten..."});
        QVERIFY(!dialogs().top());
        QTRY_VERIFY(app().orderHistoryPaymentMethods().peek().hasData());

        state->runAction("changePayment");
        ChangePaymentDialogState *dialog = nullptr;
        QTRY_VERIFY((dialog = dialogs().top<ChangePaymentDialogState>()));
        QCOMPARE(dialog->invoiceNumber(), QStringLiteral("RE-2024017"));
        QCOMPARE(dialog->currentMethod(), QStringLiteral("Karte"));
        QCOMPARE(dialog->methods(), QStringList({"Bar", "Karte", "EC-Karte (manuell)", "Gutschein", "Auf Rechnung"}));
        QCOMPARE(dialog->selectedIndex(), 1);
        dialog->choose(3);
        dialog->confirm();
        QTRY_COMPARE(toasts.last(), icon(ToastType::Info) + " Zahlungsart geändert");
        QCOMPARE(backend().requestsTo(changePaymentPath).first().body,
                 QByteArray("{\"orderId\":\"o1\",\"paymentMethod\":\"Gutschein\"}"));
        QTRY_COMPARE(state->shownOrders()->first().paymentMethod, QStringLiteral("Gutschein")); // reloaded
        QCOMPARE(requests(ordersPath), 2);
        QVERIFY(state->hasSelection());
        QCOMPARE(state->selectedOrder()->paymentMethod, QStringLiteral("Karte")); // as it was tapped
        QCOMPARE(requests(paymentsPath), 1);
    }

    void unknownCurrentMethodIsSentUnchanged() {
        openOrder("Scheck");
        loadMethodsFor("changePayment");
        state->runAction("changePayment");
        QTRY_VERIFY(dialogs().top<ChangePaymentDialogState>());
        QCOMPARE(dialogs().top<ChangePaymentDialogState>()->selectedIndex(), -1);
        dialogs().top<ChangePaymentDialogState>()->confirm();
        QTRY_COMPARE(requests(changePaymentPath), 1);
        QCOMPARE(backend().requestsTo(changePaymentPath).first().body,
                 QByteArray("{\"orderId\":\"o1\",\"paymentMethod\":\"Scheck\"}"));
        QTRY_COMPARE(toasts.last(), icon(ToastType::Info) + " Zahlungsart geändert");
    }

    // One method without "isDefault" makes the change unusable for the run; a change of server
    // forgets the failure.
    void unreadableMethodsStayFailed() {
        QJsonArray methods = backend().state().value("paymentMethods").toArray();
        QJsonObject second = methods.at(1).toObject();
        second.remove("isDefault");
        methods.replace(1, second);
        backend().state().insert("paymentMethods", methods);
        openOrder();
        state->runAction("changePayment");
        QTRY_VERIFY(app().orderHistoryPaymentMethods().peek().hasError());
        for (int tap = 0; tap < 2; ++tap) {
            state->runAction("changePayment");
            QVERIFY2(toasts.last().startsWith(icon(ToastType::Info) + " Fehler: ") && toasts.last().contains("Die Antwort des Servers ist unvollständig."),
                     qPrintable(toasts.last()));
            QVERIFY(!dialogs().top());
        }
        QCOMPARE(requests(paymentsPath), 1);
        emit app().serverChanged();
        QVERIFY(!app().orderHistoryPaymentMethods().peek().hasError());
    }

    // A correction whose reply leaves open whether the backend acted: staff read what may have
    // happened and what to check (and the backend's own words, where it sent any) until they
    // close the message; the list shown and the detail go, so nothing stale can be tapped, and the
    // list loads anew; the request reached the backend once.
    void unknownOutcome_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeFault>("fault");
        QTest::addColumn<QString>("message");
        using namespace OrdersCorrectionTexts;
        // Sent at 12:00:00 on the test's clock, given up after 400 ms: read again at 12:00:05.8.
        const QString at = "12:00:05";
        const QString restoreText = restoreFailedPrefix + restoreMayHaveHappened.arg(at);
        QTest::newRow("restore, connection lost") << "restore" << restorePath << FakeFault::droppedAfterActing() << restoreText;
        QTest::newRow("restore, gateway page") << "restore" << restorePath << FakeFault::gatewayPageAfterActing() << restoreText;
        QTest::newRow("restore, no answer in time") << "restore" << restorePath << FakeFault::silentAfterActing() << restoreText;
        QTest::newRow("cancel, 500 with the backend's text")
            << "cancel" << cancelPath << FakeFault::errorAfterActing(500, "Datenbank nicht erreichbar")
            << cancelFailedPrefix + cancelMayHaveHappened.arg(at) + "\nMeldung des Servers: Datenbank nicht erreichbar";
        QTest::newRow("change of payment, connection lost")
            << "changePayment" << changePaymentPath << FakeFault::droppedAfterActing()
            << changeFailedPrefix + changePaymentMayHaveHappened.arg(at);
    }
    void unknownOutcome() {
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(FakeFault, fault);
        QFETCH(QString, message);
        QJsonObject order = invoice("o1");
        order.insert("items", QJsonArray{QJsonObject{{"productName", "Apfelschorle"}, {"quantity", 2},
                                                     {"unitPrice", 3.5}, {"total", 7.0}, {"taxRate", 0.19}}});
        openOrder(order);
        loadMethodsFor(action);
        app().apiClient().setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(400));
        backend().setFault(path, fault, "POST");
        const int unitsBefore = unitsOnSeat(backend().state(), "t4");
        QStringList viewStates;
        connect(state.get(), &OrdersScreenState::changed, this, [&] { viewStates.append(state->viewState()); });

        state->runAction(action);
        QTRY_VERIFY(dialogs().top());
        if (auto *cancel = dialogs().top<CancelInvoiceDialogState>()) {
            cancel->choosePreset(0);
            cancel->confirm();
        } else if (auto *restore = dialogs().top<RestoreInvoiceDialogState>()) {
            restore->confirm();
        } else {
            dialogs().top<ChangePaymentDialogState>()->choose(3);
            dialogs().top<ChangePaymentDialogState>()->confirm();
        }
        QTRY_COMPARE_WITH_TIMEOUT(app().messages().message(), message, 10000);
        QCOMPARE(app().messages().actionLabel(), QStringLiteral("OK")); // stays until closed
        QVERIFY(!state->hasSelection());
        QVERIFY(!state->isRestoring());
        // The list that was shown went at once; the one loaded anew shows what the backend did.
        QTRY_COMPARE(requests(ordersPath), 2);
        QTRY_COMPARE(state->viewState(), QStringLiteral("data"));
        QVERIFY2(viewStates.contains("loading"), qPrintable(viewStates.join(' ')));
        const Order reloaded = state->shownOrders()->first();
        if (action == "changePayment")
            QCOMPARE(reloaded.paymentMethod, QStringLiteral("Gutschein"));
        else
            QVERIFY(reloaded.isCanceled);
        // A copy sent again by the transport would have arrived before it gave up.
        QCOMPARE(requests(path), 1);
        QCOMPARE(unitsOnSeat(backend().state(), "t4") - unitsBefore, action == "restore" ? 2 : 0);
    }

    // A correction the backend holds past the till's limit (40 s against 30 s in the field; here
    // 400 ms) may still land until the re-read time, 12:00:05 here. Meanwhile its button sends
    // nothing: it reads the list and says until when to wait. At that time the till reads the
    // list by itself and says the outcome in a message that stays; only an outcome that shows the
    // correction did not land offers it again. The fake backend takes a repeat as it comes, so a
    // second request would act twice.
    void heldCorrectionIsSettledBeforeItRepeats_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("paidWith");
        QTest::addColumn<bool>("landed");
        QTest::addColumn<QString>("waitText");
        QTest::addColumn<QString>("outcome");
        const QString wait = "Die letzte %1 von RE-2024017 wird noch geprüft – bitte bis 12:00:05 Uhr warten";
        QTest::newRow("restore, landed late")
            << "restore" << restorePath << "Bar" << true << wait.arg("Wiederherstellung")
            << "Geprüft: Die Wiederherstellung von RE-2024017 ist angekommen – die Rechnung ist storniert und ihr "
               "Tisch wieder geöffnet.";
        QTest::newRow("restore, not landed")
            << "restore" << restorePath << "Bar" << false << wait.arg("Wiederherstellung")
            << "Geprüft: Die Wiederherstellung von RE-2024017 ist nicht angekommen – die Rechnung ist nicht storniert. "
               "Sie kann erneut wiederhergestellt werden.";
        QTest::newRow("cancel, landed late")
            << "cancel" << cancelPath << "Bar" << true << wait.arg("Stornierung")
            << "Geprüft: Die Stornierung von RE-2024017 ist angekommen – die Rechnung ist storniert.";
        // What the cancellation leaves to give back is part of its outcome.
        QTest::newRow("cancel of a card payment, landed late")
            << "cancel" << cancelPath << "Karte" << true << wait.arg("Stornierung")
            << "Geprüft: Die Stornierung von RE-2024017 ist angekommen – die Rechnung ist storniert.\nDie Stornierung "
               "bucht nichts zurück. Bitte erstatten:\n• Karte: 11,90 € am Kartenterminal";
        QTest::newRow("cancel, not landed")
            << "cancel" << cancelPath << "Bar" << false << wait.arg("Stornierung")
            << "Geprüft: Die Stornierung von RE-2024017 ist nicht angekommen – die Rechnung ist nicht storniert. Sie "
               "kann erneut storniert werden.";
        QTest::newRow("change of payment, landed late")
            << "changePayment" << changePaymentPath << "Bar" << true << wait.arg("Änderung der Zahlungsart")
            << "Geprüft: Die Änderung der Zahlungsart von RE-2024017 ist angekommen – die Zahlungsart ist jetzt "
               "„Gutschein“.";
        QTest::newRow("change of payment, not landed")
            << "changePayment" << changePaymentPath << "Bar" << false << wait.arg("Änderung der Zahlungsart")
            << "Geprüft: Die Änderung der Zahlungsart von RE-2024017 ist nicht angekommen – die Zahlungsart ist weiter "
               "„Bar“. Sie kann erneut geändert werden.";
    }
    void heldCorrectionIsSettledBeforeItRepeats() {
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(QString, paidWith);
        QFETCH(bool, landed);
        QFETCH(QString, waitText);
        QFETCH(QString, outcome);
        auto fakeTimers = std::make_unique<FakeTimerSource>(&env->clock());
        FakeTimerSource &timers = *fakeTimers;
        app().useTimers(std::move(fakeTimers));
        openOrder(paidWith);
        loadMethodsFor(action);
        app().apiClient().setTimeouts(5s, 400ms);
        backend().setFault(path, FakeFault::heldUntilActedOn(), "POST");
        const MessageCenter &messages = app().messages();

        state->runAction(action);
        QTRY_VERIFY(dialogs().top());
        confirmDialog();
        QTRY_VERIFY2_WITH_TIMEOUT(messages.message().contains("Die Kasse prüft das um 12:00:05 Uhr selbst"),
                                  qPrintable(messages.message()), 10000);
        QCOMPARE(requests(path), 1);

        // Staff open the invoice again from the reloaded list (or a new visit of the history) and
        // tap the same correction: it only reads.
        openScreen(state);
        QVERIFY(actionStates().contains(action)); // enabled: a tap says why it sends nothing
        const qsizetype listReads = 3; // the first screen's load and reload, this one's load
        QTRY_COMPARE(requests(ordersPath), listReads);
        state->runAction(action);
        QTRY_COMPARE(messages.message(), waitText);
        QCOMPARE(messages.title(), QStringLiteral("Rechnung RE-2024017"));
        QCOMPARE(messages.actionLabel(), QStringLiteral("OK"));
        QCOMPARE(requests(ordersPath), listReads + 1);
        QVERIFY(!dialogs().top());
        QCOMPARE(requests(path), 1);

        if (landed)
            backend().actOnHeld(); // the held request lands after the till gave up on it
        timers.advance(5s);
        QTest::qWait(100);
        QCOMPARE(messages.message(), waitText); // not before its time
        timers.advance(1s);
        QTRY_COMPARE(messages.message(), outcome);
        QCOMPARE(messages.actionLabel(), QStringLiteral("OK"));
        QVERIFY(!messages.autoCloseRunning());
        QCOMPARE(requests(path), 1);
        QVERIFY(!app().invoiceCorrections().unsettled(*OrdersCorrectionCheck::kindOf(action), "o1"));

        // The screen loads the list anew; a detail of a cancelled invoice shows no corrections.
        QTRY_COMPARE(requests(ordersPath), listReads + 3);
        const auto listed = [this] { return state->shownOrders() ? state->shownOrders()->first() : Order(); };
        if (landed) {
            if (action == "changePayment") {
                QTRY_COMPARE(listed().paymentMethod, QStringLiteral("Gutschein"));
            } else {
                QTRY_VERIFY(listed().isCanceled);
                QVERIFY(!state->hasSelection()); // the detail from before the landing closed
                state->selectOrder(0);
                QVERIFY(!actionStates().contains(action));
            }
            return;
        }
        state->closeDetail();
        state->selectOrder(0);
        backend().clearFault(path);
        state->runAction(action);
        QTRY_VERIFY(dialogs().top()); // offered again
        confirmDialog();
        QTRY_COMPARE(requests(path), 2);
    }

    // The restore dialog reads the invoice's table first: new guests there may find the old
    // lines on their bill. The request itself goes as it is.
    void restoreDialogSaysWhetherTheTableIsTaken_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("note");
        QTest::newRow("open") << "open"
                              << "Tisch 3 ist gerade besetzt. Beim Wiederherstellen können die Positionen von "
                                 "RE-2024017 zur Rechnung der Gäste an Tisch 3 kommen.";
        QTest::newRow("free") << "free" << "";
        QTest::newRow("read fails") << "fails" << "Ob Tisch 3 gerade besetzt ist, konnte nicht geprüft werden.";
    }
    void restoreDialogSaysWhetherTheTableIsTaken() {
        QFETCH(QString, table);
        QFETCH(QString, note);
        QJsonObject order = invoice("o1");
        order.insert("seatId", "/seat/t3");
        order.insert("seatName", "3");
        if (table == "open") {
            QJsonArray carts = backend().state().value("carts").toArray();
            carts.append(QJsonObject{{"id", "cart-guests"}, {"seatId", "/seat/t3"}, {"branchId", "b1"},
                                     {"status", "active"}, {"createdAt", "2026-12-14T11:40:00Z"},
                                     {"updatedAt", "2026-12-14T11:50:00Z"},
                                     {"items", QJsonArray{QJsonObject{{"productId", "p-cola"}, {"productName", "Cola"},
                                                                      {"quantity", 3}, {"price", 3.2}, {"tax", 20}}}}});
            backend().state().insert("carts", carts);
        } else if (table == "fails") {
            backend().setFault("/api/pos/cart", FakeFault::answering(500), "GET");
        }
        openOrder(order);
        state->runAction("restore");
        RestoreInvoiceDialogState *dialog = nullptr;
        QTRY_VERIFY((dialog = dialogs().top<RestoreInvoiceDialogState>()));
        QCOMPARE(dialog->text(), QStringLiteral("Rechnung RE-2024017 stornieren und den Tisch wieder öffnen?"));
        QTRY_COMPARE(requests("/api/pos/cart"), 1);
        QCOMPARE(backend().requestsTo("/api/pos/cart").first().query.queryItemValue("seatId", QUrl::FullyDecoded),
                 QStringLiteral("/seat/t3"));
        if (note.isEmpty())
            QTest::qWait(200); // the answer is in: nothing to say
        QTRY_COMPARE(dialog->tableNote(), note);
        dialog->confirm();
        QTRY_COMPARE(requests(restorePath), 1);
        QCOMPARE(backend().requestsTo(restorePath).first().body, QByteArray("{\"orderId\":\"o1\"}"));
    }

    // The screen goes while the request runs: the request ends, nothing is shown.
    void aScreenThatWentShowsNothing_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("cancel") << "cancel" << cancelPath;
        QTest::newRow("restore") << "restore" << restorePath;
    }
    void aScreenThatWentShowsNothing() {
        QFETCH(QString, action);
        QFETCH(QString, path);
        openOrder();
        backend().setFault(path, {0, 1000, false, {}}); // answered once the screen has gone
        state->runAction(action);
        QTRY_VERIFY(dialogs().top());
        if (auto *cancel = dialogs().top<CancelInvoiceDialogState>()) {
            cancel->choosePreset(1);
            cancel->confirm();
        } else {
            dialogs().top<RestoreInvoiceDialogState>()->confirm();
        }
        QTRY_COMPARE(requests(path), 1);
        state.reset();
        QTest::qWait(1500); // past the answer
        QVERIFY2(toasts.isEmpty(), qPrintable(toasts.join(" | ")));
        QCOMPARE(requests(ordersPath), 1);
    }
};

} // namespace tst_orders_corrections

QTEST_GUILESS_MAIN(tst_orders_corrections::TestOrdersCorrections)
#include "tst_orders_corrections.moc"
