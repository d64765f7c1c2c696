// Every kind of message on the real window beside a page's actions, as a table of message kind
// × page × till size: the table map's tiles, the order screen (Tisch 2's cart), an invoice's
// detail in "Rechnungen", the checkout with a voucher checked, the printer settings scrolled to
// "Speichern", and the map's transfer dialog of Tisch 2 open over the map, at 1280×800 and
// 1024×768. Each kind is shown through the call its road uses, with a text of the length and
// shape the road writes; the card must come to rest over none of the page's buttons (on the order
// screen, whose tiles and lines fill the page, over none of the cart's buttons; over an open
// dialog, none of the dialog's) and move none of them. A notice that stays lies under dialogs and
// has no row with one. A new kind of message is one more entry in `messageKinds`. The rows share
// one app, which the rows resize and lead from page to page. With KPOS_SHOTS_DIR set (under Xvfb,
// QT_QPA_PLATFORM=xcb) it saves every row's screen.
#include "core/app_services.h"
#include "core/dialogs/dialog_service.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/outcome_unknown_message.h"
#include "core/error/settling_message.h"
#include "core/error/snack_text.h"
#include "core/services/receipt_print_notice.h"
#include "core/services/slip_failure_notice.h"
#include "core/services/unsettled_requests.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_check_message.h"
#include "features/checkout/checkout_toast.h"
#include "demo_routes.h"
#include "features/checkout/checkout_screen_state.h"
#include "features/order/order_screen_state.h"
#include "features/orders/orders_screen_state.h"
#include "features/settings/unified_settings_screen_state.h"
#include "features/table_map/map_transfer_dialog_state.h"
#include "features/table_map/seat_menu.h"
#include "features/table_map/table_map_screen_state.h"
#include "screenshot_app.h"
#include "visible_items.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_messages_beside_actions {

namespace {
QRectF sceneRect(const QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// The part of the item that can be seen: its rectangle cut by every clipping item above it.
QRectF shownRect(const QQuickItem *item) {
    QRectF shown = sceneRect(item);
    for (const QQuickItem *above = item->parentItem(); above; above = above->parentItem()) {
        if (above->clip())
            shown = shown.intersected(sceneRect(above));
    }
    return shown;
}

QString rectText(const QRectF &rect) {
    return QStringLiteral("%1,%2 %3×%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// A kind of message: how its card's text starts once it shows, and the call that shows it.
struct MessageKind {
    QString name;
    QString shownText;
    std::function<void(AppServices &)> show;
    bool liesUnderDialogs = false;
};

const QList<MessageKind> &messageKinds() {
    static const QList<MessageKind> kinds{
        {"toast", "Tisch gespeichert",
         [](AppServices &app) {
             MessageCenter &messages = app.messages(); showAppToast(messages, QStringLiteral("Tisch gespeichert"), ToastType::Success); }},
        {"error", "Fehler beim Senden",
         [](AppServices &app) {
             MessageCenter &messages = app.messages();
             showSnackBarText(messages,
                              QStringLiteral("Fehler beim Senden: Die Verbindung zum Server wurde unterbrochen. Bitte "
                                             "prüfen, ob die Bestellung angekommen ist, bevor erneut gesendet wird."),
                              ErrorColors::red);
         }},
        // A guest's QR order, a notice that stays until it is used.
        {"qr notice", "2 Artikel",
         [](AppServices &app) {
             MessageCenter &messages = app.messages();
             SnackBar notice;
             notice.text = QStringLiteral("2 Artikel");
             notice.title = QStringLiteral("Neue QR-Bestellung - Tisch 11");
             notice.icon = QStringLiteral("qr_code");
             notice.backgroundColor = QColor("#388E3C");
             notice.action = SnackBarAction{QStringLiteral("Anzeigen"), {}};
             messages.showSnackBar(notice);
         },
         true},
        // The order history's restore whose reply proved nothing.
        {"restore unknown", "Fehler beim Wiederherstellen",
         [](AppServices &app) {
             MessageCenter &messages = app.messages();
             showOutcomeUnknownAbout(
                 messages, QStringLiteral("correction|restore|inv-1049"),
                 QStringLiteral("Fehler beim Wiederherstellen: Keine Antwort vom Server. Die Rechnung wurde eventuell "
                                "trotzdem wiederhergestellt und der Tisch wieder geöffnet. Die Kasse prüft das um "
                                "14:02:05 Uhr selbst und meldet das Ergebnis; bis dahin wird die Rechnung nicht erneut "
                                "wiederhergestellt."));
         }},
        // The voucher's redemption after a booking that failed, with its one action.
        {"voucher failure", "Ob der Gutschein",
         [](AppServices &app) {
             MessageCenter &messages = app.messages();
             showOutcomeUnknown(
                 messages,
                 QStringLiteral("Ob der Gutschein GUT-2025-0001 über 25,00 € auf Rechnung RE-1052 eingelöst wurde, ist "
                                "offen: Keine Antwort vom Server.\nEr wurde eventuell trotzdem eingelöst.\n„Erneut "
                                "einlösen“ prüft zuerst sein Guthaben und löst nur ein, was noch fehlt, ab 14:03:10 Uhr: "
                                "bis dahin kann der Server die Einlösung noch verspätet buchen."),
                 SnackBarAction{QStringLiteral("Erneut einlösen"), {}});
         }},
        // An unknown outcome that outlived a restart and could not be checked.
        {"unknown not checked", "Die Zahlung an Tisch 4",
         [](AppServices &app) {
             MessageCenter &messages = app.messages();
             showOutcomeUnknown(messages, QStringLiteral("Die Zahlung an Tisch 4 (58,80 €, Bar) vom 17.12. um 14:02 Uhr "
                                                         "konnte nicht geprüft werden – bitte unter „Rechnungen“ prüfen, "
                                                         "ob sie gebucht wurde, bevor der Tisch erneut bezahlt wird."));
         }},
        // A slip the printer may hold, with its reprint.
        {"slip maybe printed", "Tisch 5: 1x Wiener Schnitzel",
         [](AppServices &app) {
             MessageCenter &messages = app.messages();
             SnackBar slip;
             slip.title = QStringLiteral("Küchenbon möglicherweise gedruckt");
             slip.text = QStringLiteral("Tisch 5: 1x Wiener Schnitzel, 2x Pommes frites, 1x Gemischter Salat\nDer "
                                        "Drucker hat den Bon vielleicht schon gedruckt – bitte am Drucker nachsehen, "
                                        "bevor Sie erneut drucken.");
             slip.icon = QStringLiteral("print_disabled");
             slip.backgroundColor = ErrorColors::orange;
             slip.action = SnackBarAction{QStringLiteral("Erneut drucken"), {}};
             messages.showSnackBarFirst(slip);
         }},
        // A guest's QR order whose kitchen slip did not print, with its reprint.
        {"slip not printed", "Tisch 11: 2x Wiener Schnitzel",
         [](AppServices &app) {
             SlipFailureNotice::FailedSlip failed;
             failed.slip.tableName = QStringLiteral("Tisch 11");
             for (const auto &[name, quantity] : {std::pair{"Wiener Schnitzel", 2}, std::pair{"Pommes frites", 1}}) {
                 ReceiptItem item;
                 item.productName = QString::fromUtf8(name);
                 item.quantity = quantity;
                 failed.slip.items.append(item);
             }
             failed.origin = QStringLiteral("QR-Bestellung");
             failed.printerName = QStringLiteral("192.168.1.50");
             SlipFailureNotice::show({app.messages(), app.printing(), app.jobs()}, failed);
         }},
        // The record's entries of the server the till left, ended unchecked.
        {"server changed", "Nicht geprüft, weil der Server",
         [](AppServices &app) {
             UnsettledRequest entry;
             entry.label = QStringLiteral("Die Zahlung an Tisch 4 (58,80 €, Bar)");
             entry.server = QStringLiteral("http://127.0.0.1:8080");
             showSettlingMessage(app.messages(), QStringLiteral("unsettled-other-server"),
                                 UnsettledRequests::otherServerText({entry}), ErrorColors::red,
                                 QStringLiteral("warning_amber"), QStringLiteral("Server gewechselt"));
         }},
        // A payment found booked after a restart, with its "Bon drucken".
        {"found after restart", "Geprüft: Die Zahlung wurde gebucht",
         [](AppServices &app) {
             CheckoutBookingData booking;
             booking.branch = QStringLiteral("b1");
             booking.seat = QStringLiteral("/seat/4");
             CheckoutCheckMessage::tell(app.messages(), booking, CheckoutBookingCheck::foundBookedText("RE-1053") +
                                                   QLatin1Char('\n') + CheckoutBookingCheck::foundAfterRestartText,
                                        CheckoutToast::successGreen, QStringLiteral("check_circle"),
                                        SnackBarAction{CheckoutBookingCheck::printFoundLabel, {}});
         }},
        // A receipt the printer may hold, with its reprint.
        {"receipt maybe printed", "Beleg Nr. RE-1053",
         [](AppServices &app) {
             ReceiptPrintNotice::MaybePrinted receipt;
             receipt.receipt.invoiceNumber = QStringLiteral("RE-1053");
             receipt.printerName = QStringLiteral("KassenDrucker");
             ReceiptPrintNotice::show({app.messages(), app.printing(), app.jobs()}, receipt);
         }},
        // A receipt the device's spooler did not print, with its "Bon drucken".
        {"receipt not printed", "Beleg Nr. RE-1054",
         [](AppServices &app) {
             ReceiptPrintNotice::NotPrinted receipt;
             receipt.receipt.invoiceNumber = QStringLiteral("RE-1054");
             receipt.reason = QStringLiteral("KassenDrucker ist nicht bereit: belegt");
             ReceiptPrintNotice::show({app.messages(), app.printing(), app.jobs()}, receipt);
         }},
    };
    return kinds;
}

const QStringList pages{"map", "order", "invoice", "checkout", "settings", "transfer"};
// The actions each page shows in the state its rows are meant for.
const QHash<QString, QStringList> pageActions{
    {"order", {"clearCartButton", "splitButton", "transferButton", "sendButton", "payButton"}},
    {"invoice", {"action_printReceipt", "action_printInvoicePdf", "action_shareDigitalReceipt"}},
    {"checkout", {"printReceiptButton", "voucherChip", "paymentMethodGrid"}},
    {"settings", {"saveNetworkPrinter", "testNetworkPrinter"}},
};
} // namespace

class TestMessagesBesideActions : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenshotApp> app;
    QString openedPage;

    QQuickItem *root() { return app->window()->contentItem(); }
    MessageCenter &messages() { return app->services().messages(); }

    QQuickItem *currentPage() {
        QQuickItem *stack = visibleItem(root(), "pageStack");
        return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    }

    // The buttons of the page in sight that no message may lie over: every one, except on the
    // order screen, whose catalogue tiles and lines' own buttons fill the page: there the cart's;
    // with a dialog open, the dialog's (the page lies out of reach under it).
    QList<QQuickItem *> pageButtons() {
        if (openedPage == "order") {
            QList<QQuickItem *> buttons;
            for (const QString &name : pageActions.value("order")) {
                if (QQuickItem *button = visibleItem(root(), name))
                    buttons.append(button);
            }
            return buttons;
        }
        QQuickItem *dialog = openedPage == "transfer" ? visibleItem(root(), "mapTransferDialog") : currentPage();
        return visibleItemsWhere(dialog, [](QQuickItem *item) {
            return item->inherits("QQuickAbstractButton") && !shownRect(item).isEmpty();
        });
    }

    // Where the page's buttons lie once the page has laid itself out.
    QList<QRectF> buttonsAtRest() {
        return atRest([this] {
            QList<QRectF> rects;
            for (QQuickItem *button : pageButtons())
                rects.append(sceneRect(button));
            return rects;
        });
    }

    // "" when no button of the page lies under the card, else the first that does.
    QString buttonUnder(QQuickItem *card) {
        const QRectF cardRect = sceneRect(card);
        for (QQuickItem *button : pageButtons()) {
            if (shownRect(button).intersects(cardRect)) {
                const QString name = button->objectName().isEmpty() ? button->property("text").toString()
                                                                     : button->objectName();
                return name + " " + rectText(shownRect(button)) + " under " + rectText(cardRect);
            }
        }
        return {};
    }

    // The message card once it shows a text that starts with `text`, laid out inside the window.
    QQuickItem *cardShowing(const QString &text) {
        QQuickItem *card = nullptr;
        const QRectF window(QPointF(0, 0), QSizeF(app->window()->size()));
        const auto showsIt = [&](QQuickItem *item) {
            return item->inherits("QQuickText") && item->property("text").toString().startsWith(text);
        };
        const bool shown = QTest::qWaitFor([&] {
            card = visibleItem(root(), "messageCard");
            return card && card->height() > 2 * 14 && window.contains(sceneRect(card)) &&
                   !visibleItemsWhere(card, showsIt).isEmpty();
        }, 15000);
        return shown ? card : nullptr;
    }

    // The row's page in the one app of the rows: the window at the size, the page opened when
    // another was shown, and no message left from the row before.
    void showPage(const QString &page, QSize size) {
        if (!app) {
            app = std::make_unique<ScreenshotApp>();
            anchorDemoDates(app->backend(), QDate::currentDate()); // today's invoices in "Rechnungen"
            KPOS_VERIFY_DONE(app->start(size, false));
            KPOS_VERIFY_DONE(app->signInAsAnna());
            openedPage.clear();
        }
        if (app->window()->size() != size) {
            app->window()->resize(size);
            QTRY_COMPARE(app->window()->contentItem()->size(), QSizeF(size));
        }
        messages().clear();
        if (openedPage != page) {
            if (openedPage == "transfer")
                closeTransferDialog();
            openedPage = page;
            if (page == "map")
                goToMap();
            else if (page == "order")
                goToTisch2();
            else if (page == "invoice")
                goToInvoice();
            else if (page == "checkout")
                goToCheckoutWithVoucher();
            else if (page == "settings")
                goToSettings();
            else
                openTransferDialog();
        }
        for (const QString &action : pageActions.value(page))
            QTRY_VERIFY2_WITH_TIMEOUT(visibleItem(root(), action) != nullptr, qPrintable(action + " is not shown"), 15000);
        QTRY_VERIFY(!pageTransitionRunning(root()));
    }

    // The demo's Gastraum, whose seven tiles leave room beside them at the foot of the grid.
    void goToMap() {
        app->router()->go("/map/mitte");
        QTRY_VERIFY_WITH_TIMEOUT(visibleButton(root(), "Theke") != nullptr || showsText(root(), "Theke"), 15000);
    }

    // The map's transfer dialog of Tisch 2, from the seat menu, as staff open it.
    void openTransferDialog() {
        goToMap();
        TableMapScreenState *map = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((map = app->window()->findChild<TableMapScreenState *>()) != nullptr, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(map->view() == "map" && map->tiles()->rowCount() > 0, 15000);
        DialogService &dialogs = app->services().dialogs();
        map->longPressSeat("/seat/t2");
        QTRY_VERIFY_WITH_TIMEOUT(dialogs.top<SeatMenuState>() != nullptr, 15000);
        dialogs.top<SeatMenuState>()->choose(SeatMenu::transfer);
        QQuickItem *view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = visibleItem(root(), "mapTransferDialog")) != nullptr, 15000);
        // Its entrance has ended (a slow frame could pass for a dialog at rest): the popup that
        // shows the view, which owns the view's nearest holder, says so.
        QObject *popup = nullptr;
        for (QQuickItem *at = view; at && !popup; at = at->parentItem()) {
            if (at->parent() && at->parent()->inherits("QQuickPopup"))
                popup = at->parent();
        }
        QVERIFY(popup);
        QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), 15000);
    }
    void closeTransferDialog() {
        DialogService &dialogs = app->services().dialogs();
        if (MapTransferDialogState *transfer = dialogs.top<MapTransferDialogState>())
            transfer->cancel();
        QTRY_VERIFY(!dialogs.top());
    }

    void goToTisch2() {
        app->router()->go("/order/mitte/t2");
        OrderScreenState *state = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((state = app->window()->findChild<OrderScreenState *>("orderState")) != nullptr, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!state->isLoadingCart() && state->seatName() == "Tisch 2", 15000);
    }

    void goToInvoice() {
        app->router()->go("/orders/mitte");
        OrdersScreenState *orders = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((orders = app->window()->findChild<OrdersScreenState *>("ordersState")) != nullptr, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(orders->shownOrders() && !orders->shownOrders()->isEmpty(), 15000);
        orders->selectOrder(0);
    }

    // The checkout of Tisch 2 with the demo's voucher of 50 € checked: its left panel at its tallest.
    void goToCheckoutWithVoucher() {
        app->router()->go("/checkout/mitte/u/s/t2");
        CheckoutScreenState *state = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((state = app->window()->findChild<CheckoutScreenState *>("checkoutState")) != nullptr, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(state->contentView() == "content" && state->seatRecord().has_value(), 15000);
        state->voucherChipTapped();
        state->setVoucherCodeText("GUT-2025-0001");
        state->validateVoucher();
        QTRY_VERIFY_WITH_TIMEOUT(state->voucherApplied(), 15000);
    }

    // The printer tab with the local network printer, scrolled to its end, where "Test-Druck" and
    // "Speichern" lie in the lower part of the window.
    void goToSettings() {
        app->router()->go("/settings");
        UnifiedSettingsScreenState *settings = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((settings = app->window()->findChild<UnifiedSettingsScreenState *>("settingsState")) != nullptr, 15000);
        settings->setUseBackendPrinter(false);
        settings->setConnectionType("network");
        QQuickItem *save = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((save = visibleItem(root(), "saveNetworkPrinter")) != nullptr, 15000);
        QQuickItem *tab = save->parentItem();
        while (tab && !tab->inherits("QQuickFlickable"))
            tab = tab->parentItem();
        QVERIFY(tab);
        QTRY_VERIFY(tab->property("contentHeight").toReal() > tab->height());
        tab->setProperty("contentY", tab->property("contentHeight").toReal() - tab->height());
    }

private slots:
    void cleanup() {
        if (QTest::currentTestFailed())
            app.reset(); // the next row starts afresh
    }
    void cleanupTestCase() { app.reset(); }

    void messagesLieBesideActions_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        for (const QString &page : pages) {
            for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
                for (const MessageKind &kind : messageKinds()) {
                    if (page == "transfer" && kind.liesUnderDialogs)
                        continue;
                    QTest::addRow("%s on %s %dx%d", qPrintable(kind.name), qPrintable(page), size.width(), size.height())
                        << kind.name << page << size;
                }
            }
        }
    }
    void messagesLieBesideActions() {
        QFETCH(QString, kind);
        QFETCH(QString, page);
        QFETCH(QSize, size);
        showPage(page, size);
        if (QTest::currentTestFailed())
            return;
        const auto shown = std::find_if(messageKinds().begin(), messageKinds().end(),
                                        [&kind](const MessageKind &entry) { return entry.name == kind; });
        QVERIFY(shown != messageKinds().end());
        const QList<QRectF> before = buttonsAtRest();

        shown->show(app->services());
        QQuickItem *card = cardShowing(shown->shownText);
        QVERIFY(card);
        // Where it comes to rest (its text wraps to the width of its place, then it is placed).
        QVERIFY(!atRest([&] { return QList<QRectF>{sceneRect(card)}; }).isEmpty());
        QVERIFY2(buttonUnder(card).isEmpty(), qPrintable(buttonUnder(card)));
        QCOMPARE(buttonsAtRest(), before);
        if (!ScreenshotApp::shotsFolder().isEmpty())
            KPOS_VERIFY_DONE(app->save(ScreenshotApp::shotsFolder(),
                                       QStringLiteral("beside-%1-%2-%3x%4")
                                           .arg(page, QString(kind).replace(' ', '-'))
                                           .arg(size.width())
                                           .arg(size.height())));
    }
};

} // namespace tst_messages_beside_actions

QTEST_MAIN(tst_messages_beside_actions::TestMessagesBesideActions)
#include "tst_messages_beside_actions.moc"
