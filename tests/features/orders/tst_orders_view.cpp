// The order history as staff see it, on the demo business: built from the route's page with the
// app's services, it lists today's invoices, finds one by search, opens its detail as two cards
// (wide) or as a page with the action sheet (narrow) whose actions open their dialogs and the
// share stand-in, can be pulled to reload even when nothing matches, and goes back, without a
// single QML warning. With KPOS_SHOTS_DIR set (run under Xvfb with QT_QPA_PLATFORM=xcb) it saves
// screenshots, light and dark.
#include "core/providers/order_history_payment_methods_provider.h"
#include <QImage>
#include "qt_warnings.h"
#include "visible_items.h"
#include "core/routing/app_router.h"
#include "features/orders/cancel_invoice_dialog_state.h"
#include "features/orders/change_payment_dialog_state.h"
#include "features/orders/orders_screen_state.h"
#include "features/orders/orders_view_model.h"
#include "features/orders/restore_invoice_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "shared/widgets/screen_state.h"
#include "shared/widgets/share_dialog_state.h"
#include "test_env.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <ctime>
#include <functional>

namespace tst_orders_view {

namespace {
// A reference to the collector's own list, not a copy. Each test clears it at its start and checks
// it at its end, so a message left by one test does not fail the next.
QStringList &warnings = collectedQtWarnings();

} // namespace

// Qt Test runs initTestCase first, then demoHistory once per data row, then longValuesWrap, and
// cleanupTestCase last. The slots share the warning list and `shots`; each builds its own engine
// and window, so no screen state passes from one to the next.
class TestOrdersView : public QObject {
    Q_OBJECT

    QString shots;

    // `name` comes without folder or extension. A failed QVERIFY in a helper returns from the
    // helper alone: the failure is recorded, but the calling test goes on with its next line.
    void shot(QQuickWindow &window, const QString &name) {
        if (shots.isEmpty())
            return;
        // Once the icon font, the layout and the sheet have settled.
        QVERIFY(stillFrame(window).save(shots + "/" + name + ".png"));
    }

    // The search field as staff type into it.
    static void type(QQuickItem *screen, const QString &text) {
        QQuickItem *field = visibleItem(screen, "searchField");
        QVERIFY(field);
        // Setting the property from code changes the text but does not make the field emit
        // textEdited, which is kept for edits by the user. The signal is therefore raised by hand,
        // after the text is in place.
        field->setProperty("text", text);
        QMetaObject::invokeMethod(field, "textEdited");
    }

    // Drags the list down by `distance` pixels and lets go.
    static void pull(QQuickWindow &window, QQuickItem *list, int distance) {
        // The press lands in the middle of the list, 40 pixels below its top edge. QTest expects
        // window coordinates, hence the mapping to the scene.
        const QPoint start = list->mapToScene(QPointF(list->width() / 2, 40)).toPoint();
        QTest::mousePress(&window, Qt::LeftButton, {}, start);
        // The drag goes in steps of 10 pixels with the event loop running between them, so the
        // list sees a moving finger and not one jump. A distance of 300 gives 30 moves over at
        // least 150 ms. With a multiple of 10 the last move and the release fall on the same
        // point.
        for (int dy = 10; dy <= distance; dy += 10) {
            QTest::mouseMove(&window, start + QPoint(0, dy));
            QTest::qWait(5);
        }
        QTest::mouseRelease(&window, Qt::LeftButton, {}, start + QPoint(0, distance));
    }

private slots:
    void initTestCase() {
        // Times are shown in local time, so the zone is pinned to keep the expected texts the same
        // on every machine. Berlin is one hour ahead of UTC in December: 19:42 UTC reads 20:42.
        // tzset() makes the C library take up the new value.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // The style has to be chosen before the first QML that imports Qt Quick Controls is
        // loaded; later calls have no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
        // An unset variable gives an empty string, which turns off the screenshots and the dark
        // run.
        shots = qEnvironmentVariable("KPOS_SHOTS_DIR");
    }
    void cleanupTestCase() { removeQtWarningCollector(); }

    void demoHistory_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void demoHistory() {
        QFETCH(bool, dark);
        if (dark && shots.isEmpty())
            QSKIP("the dark theme only changes the screenshots");
        warnings.clear();
        // Declaration order matters from here on: locals are destroyed in reverse, so the screen
        // goes first, then the window and the engine, and the router and the services outlive all
        // QML that uses them.
        TestEnv env; // the demo business; the fake clock stands at noon of the fixtures' day
        AppRouter router({true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        // The map is opened first and the orders are pushed on top of it, so the last step of the
        // test has a page to go back to.
        router.go("/map/mitte");
        router.push("/orders/mitte");
        const QString ordersPath = QStringLiteral("/api/pos/orders/mitte");

        QQmlEngine engine;
        // Lets the engine find the Kelvarion.Pos module among the compiled-in resources.
        engine.addImportPath(QStringLiteral("qrc:/"));
        ScreenState::attachServices(engine, env.services());
        // The app's window as its root view sets it up: theme and accent at the window, so the
        // screen, the sheet and the dialogs follow them, and the dialog host.
        QQmlComponent windowComponent(&engine);
        // The URL names no real file; it serves as the base for relative paths and as the name in
        // error messages. The alias passes the dialog service through the window to the host
        // inside it.
        windowComponent.setData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"
                                "import Kelvarion.Pos\n"
                                "ApplicationWindow { property bool dark; width: 1280; height: 800\n"
                                "  Material.theme: dark ? Material.Dark : Material.Light\n"
                                "  Material.primary: AppTheme.themeFor(dark).primary\n"
                                "  Material.accent: AppTheme.themeFor(dark).primary\n"
                                "  Material.background: AppTheme.themeFor(dark).pageBackground\n"
                                "  Material.foreground: AppTheme.themeFor(dark).onBackground\n"
                                "  property alias service: host.service\n"
                                "  DialogHost { id: host; anchors.fill: parent; z: 1 } }",
                                QUrl(QStringLiteral("qrc:/test/Window.qml")));
        // Initial properties are set before creation is complete, so the window starts in the
        // right theme and the host has its service from the start.
        std::unique_ptr<QObject> windowObject(windowComponent.createWithInitialProperties(
            {{"dark", dark}, {"service", QVariant::fromValue(&env.services().dialogs())}}));
        QVERIFY2(windowObject, qPrintable(windowComponent.errorString()));
        QQuickWindow &window = *qobject_cast<QQuickWindow *>(windowObject.get());
        QQmlComponent component(&engine, QUrl("qrc:/Kelvarion/Pos/features/orders/OrdersScreen.qml"));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The screen gets the router's current page, which is the orders page just pushed.
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"page", QVariant::fromValue(router.currentPage())}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *screen = qobject_cast<QQuickItem *>(object.get());
        // This sets the visual parent alone, which the item needs to be drawn; `object` still owns
        // the screen. No anchors tie it to the window, so its size is set by hand here and again
        // at every later change of width.
        screen->setParentItem(window.contentItem());
        screen->setSize(QSizeF(1280, 800));
        window.show();

        auto *state = screen->findChild<OrdersScreenState *>("ordersState");
        QVERIFY(state);
        QCOMPARE(visibleTexts(screen, "screenTitle"), QStringList({"Rechnungen"}));
        // The list arrives through the event loop, so the state is polled until the data is there;
        // a plain compare would look too early.
        QTRY_COMPARE(state->viewState(), QStringLiteral("data"));
        QCOMPARE(visibleTexts(screen, "chipLabel"), QStringList({"Alle", "Heute", "Bezahlt", "Storniert"}));
        QCOMPARE(state->filterName(), QStringLiteral("today"));
        QCOMPARE(state->cards().size(), 9); // today's; the two of the day before only under "Alle"
        // How many of the nine cards can be seen depends on the window's height, so a lower bound
        // is checked, and then the order of the topmost cards, highest number first.
        QTRY_VERIFY(visibleTexts(screen, "cardNumber").size() >= 5);
        QCOMPARE(visibleTexts(screen, "cardNumber").mid(0, 3), QStringList({"RE-1050", "RE-1049", "RE-1048"}));
        QCOMPARE(visibleTexts(screen, "statusBadge").mid(0, 2), QStringList({"Offen", "Bezahlt"}));
        shot(window, QStringLiteral("orders-list-") + (dark ? "dark" : "light"));

        // The demo order of the day before, found by its number under "Alle".
        QQuickItem *allChip = visibleButton(visibleItem(screen, "filterBar"), "Alle");
        QVERIFY(allChip);
        // The signal is raised directly, so the tap does not depend on where the chip lies or
        // whether the filter bar is scrolled.
        QMetaObject::invokeMethod(allChip, "clicked");
        QCOMPARE(state->filterName(), QStringLiteral("all"));
        QCOMPARE(state->cards().size(), 11);
        // The search works within the chosen filter: under "Heute" this order would not be in the
        // list at all.
        type(screen, "1041");
        QTRY_COMPARE(visibleTexts(screen, "cardNumber"), QStringList({"RE-1041"}));
        QCOMPARE(visibleTexts(screen, "cardPlace"), QStringList({"Gastraum - Tisch 2"}));
        QCOMPARE(visibleTexts(screen, "cardStaff"), QStringList({"Anna Berger"}));
        QCOMPARE(visibleTexts(screen, "cardTime"), QStringList({"13.12.2026 20:42"}));
        QCOMPARE(visibleTexts(screen, "cardTotal"), QStringList({"€36.50"}));
        QVERIFY(visibleItem(screen, "clearSearch"));

        // Wide: the products card and the summary card in place of the list.
        QQuickItem *card = visibleOfClass(visibleItem(screen, "orderList"), "QQuickItemDelegate");
        QVERIFY(card);
        QMetaObject::invokeMethod(card, "clicked");
        QVERIFY(visibleItem(screen, "productsCard"));
        QVERIFY(visibleItem(screen, "summaryCard"));
        QVERIFY(!visibleItem(screen, "listLayout"));
        QCOMPARE(visibleTexts(screen, "detailNumber"), QStringList({"RE-1041"}));
        QTRY_COMPARE(visibleTexts(screen, "itemName"), QStringList({"Wiener Schnitzel", "Spätzle mit Soße", "Helles 0,5 l"}));
        QCOMPARE(visibleTexts(screen, "detailLabel"),
                 QStringList({"Tisch", "Mitarbeiter", "Zahlungsmethode", "Zwischensumme", "MwSt 10%", "MwSt 20%",
                              "MwSt gesamt", "Gesamt"}));
        // mid(3) skips table, staff and payment method. Subtotal and total VAT give the total,
        // 32.54 + 3.96 = 36.50, while the two rate rows as shown add up to 3.97. The total VAT is
        // thus not the sum of the displayed rows.
        QCOMPARE(visibleTexts(screen, "detailValue").mid(3),
                 QStringList({"€32.54", "€2.55", "€1.42", "€3.96", "€36.50"}));
        QCOMPARE(visibleTexts(screen, "cardTitle"), QStringList({"Information", "Summen", "Aktionen"}));
        shot(window, QStringLiteral("orders-detail-wide-") + (dark ? "dark" : "light"));
        clickVisible(screen, "productsBack");
        QVERIFY(visibleItem(screen, "listLayout"));

        // Narrow: the detail page, its actions in the sheet; back returns to the list.
        screen->setWidth(899);
        window.resize(899, 800);
        QVERIFY(!state->wideLayout());
        // The card is looked up anew, since the list was hidden in between. The search text is
        // still "1041", so the dialogs below all concern that invoice.
        card = visibleOfClass(visibleItem(screen, "orderList"), "QQuickItemDelegate");
        QVERIFY(card);
        QMetaObject::invokeMethod(card, "clicked");
        QVERIFY(visibleItem(screen, "detailPage"));
        QVERIFY(!visibleItem(screen, "wideDetail"));
        // The narrow page carries the items as a card of its own and has no actions card; the
        // actions are reached through the sheet.
        QCOMPARE(visibleTexts(screen, "cardTitle"), QStringList({"Information", "Positionen", "Summen"}));
        clickVisible(screen, "openActions");
        QObject *sheet = screen->findChild<QObject *>("actionSheet");
        QVERIFY(sheet);
        // "opened" turns true when the opening animation has ended, so the taps below do not hit a
        // sheet that is still moving. A popup belongs to the screen as an object but is drawn in
        // the window's overlay, which is why its contents are searched from the window's content
        // item.
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTRY_COMPARE(visibleTexts(window.contentItem(), "sheetTitle"), QStringList({"Aktionen"}));
        shot(window, QStringLiteral("orders-detail-narrow-sheet-") + (dark ? "dark" : "light"));

        // The actions' dialogs open over the sheet; each is left without a request.
        DialogService &dialogs = env.services().dialogs();
        const QString theme = dark ? "dark" : "light";
        clickVisible(window.contentItem(), "action_cancel");
        QTRY_VERIFY(dialogs.top<CancelInvoiceDialogState>());
        // The preset at index 2 puts its text into the reason field, which the next line waits
        // for.
        dialogs.top<CancelInvoiceDialogState>()->choosePreset(2);
        QTRY_COMPARE(visibleTexts(window.contentItem(), "cancelReasonField"), QStringList({"Küchenfehler"}));
        shot(window, "orders-dialog-cancel-" + theme);
        // cancel() on a dialog state closes the dialog; it does not cancel the invoice. The sheet
        // stays open beneath for the next action.
        dialogs.top<CancelInvoiceDialogState>()->cancel();
        clickVisible(window.contentItem(), "action_restore");
        QTRY_VERIFY(dialogs.top<RestoreInvoiceDialogState>());
        QTRY_COMPARE(visibleTexts(window.contentItem(), "restoreDialogText"),
                     QStringList({"Rechnung RE-1041 stornieren und den Tisch wieder öffnen?"}));
        // Tisch 2 holds an open cart in the demo business.
        QTRY_COMPARE(visibleTexts(window.contentItem(), "restoreDialogTableNote"),
                     QStringList({"Tisch 2 ist gerade besetzt. Beim Wiederherstellen können die Positionen von RE-1041 "
                                  "zur Rechnung der Gäste an Tisch 2 kommen."}));
        shot(window, "orders-dialog-restore-" + theme);
        dialogs.top<RestoreInvoiceDialogState>()->cancel();
        // The cancel's dialog has loaded the payment methods, or the first tap loads them.
        const bool methodsLoaded = env.services().orderHistoryPaymentMethods().peek().hasData();
        clickVisible(window.contentItem(), "action_changePayment");
        // The flag was read before the tap because the tap itself can start the loading. If the
        // methods were not there yet, that first tap opened no dialog, so the action is tapped
        // again once they have arrived.
        if (!methodsLoaded) {
            QTRY_VERIFY(env.services().orderHistoryPaymentMethods().peek().hasData());
            clickVisible(window.contentItem(), "action_changePayment");
        }
        QTRY_VERIFY(dialogs.top<ChangePaymentDialogState>());
        QTRY_COMPARE(visibleTexts(window.contentItem(), "paymentDialogCurrent"), QStringList({"Aktuelle Zahlungsart: Bar"}));
        shot(window, "orders-dialog-payment-" + theme);
        dialogs.top<ChangePaymentDialogState>()->cancel();
        clickVisible(window.contentItem(), "action_shareDigitalReceipt");
        QTRY_VERIFY(dialogs.top<ShareDialogState>());
        QTRY_COMPARE(visibleTexts(window.contentItem(), "shareDialogSubject"), QStringList({"Rechnung RE-1041"}));
        shot(window, "orders-share-standin-" + theme);
        dialogs.top<ShareDialogState>()->dismiss();
        QTRY_VERIFY(dialogs.openDialogs().isEmpty());

        QMetaObject::invokeMethod(sheet, "close");
        // "visible" stays true through the closing animation, so the back button is tapped after
        // the sheet has really gone.
        QTRY_VERIFY(!sheet->property("visible").toBool());
        clickVisible(screen, "backButton");
        QVERIFY(visibleItem(screen, "listLayout"));
        // On the narrow detail, back closes the detail and leaves the route as it is; the wide
        // layout behaves differently, as the end of the test shows.
        QCOMPARE(router.currentLocation(), QStringLiteral("/orders/mitte"));

        // Nothing matches: the empty state, and a pull still reloads.
        type(screen, "zzz");
        QTRY_COMPARE(visibleTexts(screen, "emptyTitle"), QStringList({"Keine Rechnungen gefunden"}));
        QCOMPARE(visibleTexts(screen, "emptyHint"), QStringList({"Ziehe zum Aktualisieren"}));
        // The requests so far are counted first, because the opening of the screen has already
        // made some; the pull must add one.
        const qsizetype before = env.backend().requestsTo(ordersPath).size();
        pull(window, visibleItem(screen, "emptyList"), 300);
        QTRY_COMPARE(env.backend().requestsTo(ordersPath).size(), before + 1);
        // The reload has to be over before the list is changed again below.
        QTRY_VERIFY(!state->pullRefreshing());

        // The clear button shows the whole list at once.
        clickVisible(screen, "clearSearch");
        // No polling here, unlike after typing: clearing takes effect within the click. The filter
        // is still "Alle", hence 11 cards again.
        QCOMPARE(state->searchQuery(), QString());
        QCOMPARE(state->cards().size(), 11);
        QCOMPARE(visibleItem(screen, "searchField")->property("text").toString(), QString());

        // An invoice the till cannot read: the others stay listed, the note above them names it.
        QVERIFY(visibleTexts(screen, "unreadableNoteText").isEmpty());
        // toArray() and toObject() return copies, so the changed order goes back into the array
        // and the array back into the backend's state before the refresh can see it.
        QJsonArray orders = env.backend().state().value("orders").toArray();
        QJsonObject broken = orders.at(0).toObject();
        broken.remove("sectionId");
        orders.replace(0, broken);
        env.backend().state().insert("orders", orders);
        state->refresh();
        // The number is taken from the changed order itself, so the expected text holds whichever
        // invoice comes first in the demo data.
        QTRY_COMPARE(visibleTexts(screen, "unreadableNoteText"),
                     QStringList({"1 Rechnung konnte nicht gelesen werden und fehlt in der Liste: RE-" +
                                  broken.value("invoiceNumber").toString() + " (Order.sectionId: missing)"}));
        // Eleven orders less the unreadable one.
        QCOMPARE(state->cards().size(), 10);
        shot(window, QStringLiteral("orders-unreadable-note-") + (dark ? "dark" : "light"));

        // Wide again: with an order open, the app bar's back leaves the screen.
        window.resize(1280, 800);
        screen->setWidth(900);
        QVERIFY(state->wideLayout());
        card = visibleOfClass(visibleItem(screen, "orderList"), "QQuickItemDelegate");
        QMetaObject::invokeMethod(card, "clicked");
        clickVisible(screen, "backButton");
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/mitte"));
        // Checked last, so the list covers everything from loading the QML to leaving the screen.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // A long value wraps in its row instead of being cut, on a phone-wide detail.
    void longValuesWrap() {
        // The detail page is loaded alone, without services, router or backend: its values come
        // entirely from the order built here. Fields left unset keep their defaults.
        warnings.clear();
        Order order;
        order.invoicePrefix = "RE-";
        order.invoiceNumber = "2026-000001041";
        order.sectionName = "Wintergarten (Nichtraucher)";
        order.seatName = "Stammtisch am großen Fenster";
        order.staffName = "Anna-Katharina Berger-Oberhuber";
        order.paymentMethod = "Gutschein 25 € + Bar + EC-Karte (manuell) + Rest auf Rechnung";
        order.createdAt = "2026-12-13T19:42:10.000Z";
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQuickWindow window;
        window.resize(360, 700);
        QQmlComponent component(&engine, QUrl("qrc:/Kelvarion/Pos/features/orders/OrderDetailPage.qml"));
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{"detail", OrdersViewModel::detail(order, {})}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *page = qobject_cast<QQuickItem *>(object.get());
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(360, 700));
        window.show();
        // Widths and line counts mean something once the window is on screen and the layout has
        // run.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // This compares the text property, which holds the full string even when the drawing is
        // cut; the loop further down checks what is really shown.
        const QStringList values = visibleTexts(page, "detailValue");
        QCOMPARE(values.mid(0, 3), QStringList({"Wintergarten (Nichtraucher) - Stammtisch am großen Fenster",
                                                "Anna-Katharina Berger-Oberhuber", order.paymentMethod}));
        QList<QQuickItem *> texts;
        // A lambda cannot call itself by name, hence the std::function. It walks the visual
        // children, depth first, since items made by a repeater need not be found through the
        // QObject tree.
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            const QString name = item->objectName();
            if (name == "detailValue" || name == "detailLabel" || name == "detailNumber")
                texts.append(item);
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(page);
        QTRY_VERIFY(!texts.isEmpty() && texts.first()->width() > 0);
        bool wrapped = false;
        for (QQuickItem *text : texts) {
            // "truncated" catches text that was elided; the width check catches text that runs
            // over its edge, such as a long word with no place to break. Half a pixel is allowed
            // for fractional text widths: at a width of 100, 100.4 passes and 101 fails.
            QVERIFY2(!text->property("truncated").toBool(), qPrintable(text->property("text").toString()));
            QVERIFY2(text->property("contentWidth").toDouble() <= text->width() + 0.5,
                     qPrintable(text->property("text").toString()));
            wrapped = wrapped || text->property("lineCount").toInt() > 1;
        }
        // At least one value must take more than one line; if all fitted on one, the checks above
        // would say nothing about wrapping.
        QVERIFY(wrapped);
        if (!shots.isEmpty()) {
            QVERIFY(stillFrame(window).save(shots + "/orders-detail-long-values.png"));
        }
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

} // namespace tst_orders_view

// Provides main() with the application object that the windows need. The moc file is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(tst_orders_view::TestOrdersView)
#include "tst_orders_view.moc"
