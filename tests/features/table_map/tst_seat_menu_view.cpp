// The seat menu, the transfer dialog, the customer list and the new-customer dialog as staff
// see them: the map screen and the app's dialog host built with the app's services against the
// test branch, each view shown without a single QML warning and with the texts its state gives.
#include "core/routing/app_router.h"
#include "features/table_map/customer_list.h"
#include "shared/widgets/new_customer_dialog_state.h"
#include "features/table_map/map_transfer_dialog_state.h"
#include "features/table_map/seat_menu.h"
#include "shared/widgets/screen_state.h"
#include "map_seat_fixture.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <functional>

namespace tst_seat_menu_view {

using namespace MapSeatFixture;

namespace {
// Emptied by init and checked at the end of cleanup, so each test answers for the warnings of its
// own setup, run and teardown.
QStringList warnings;
// Set by initTestCase when it installs collectWarnings, which calls it without a null check; the
// collector must not run before that.
QtMessageHandler previousHandler = nullptr;

// Keeps every message above debug and info, from C++ as well as QML, and passes all of them on so
// that the normal test output stays complete.
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.append(message);
    previousHandler(type, context, message);
}

// Walks depth first, a parent before its children. A hidden item ends the walk for its whole
// subtree, so matches are limited to items whose visible flag is on; opacity and position are not
// looked at.
void collect(QQuickItem *item, const std::function<bool(QQuickItem *)> &wanted, QList<QQuickItem *> &found) {
    if (!item->isVisible())
        return;
    if (wanted(item))
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, wanted, found);
}

// Null means "not shown": an item that exists but is hidden is not found either. Of several items
// with the name, the first in tree order wins.
QQuickItem *named(QQuickItem *root, const QString &name) {
    QList<QQuickItem *> found;
    collect(root, [&](QQuickItem *item) { return item->objectName() == name; }, found);
    return found.isEmpty() ? nullptr : found.first();
}

// Matches the whole text, not a part of it: "Tisch 12" is not found in "Tisch 12 umbuchen". The
// class is tested by name, which also covers types derived from it, such as the Controls' Label.
bool showsText(QQuickItem *root, const QString &text) {
    QList<QQuickItem *> found;
    collect(root, [&](QQuickItem *item) {
        return item->inherits("QQuickText") && item->property("text").toString() == text;
    }, found);
    return !found.isEmpty();
}
} // namespace

class TestSeatMenuView : public QObject {
    Q_OBJECT

    Map map;
    // The order of these four matters: members are destroyed in reverse, so the host and the
    // screen go before the window and the engine they live in. cleanup resets them in the same
    // order.
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> screen;
    std::unique_ptr<QObject> host;

    QQuickItem *root() { return window->contentItem(); }

    // The map screen of "b1" and the dialog host in one window; the screen's state is `map.state`.
    void openScreen() {
        // The session has to finish loading before the login, and the staff member is chosen
        // within the logged-in session.
        AuthStateProvider &session = map.app().authState();
        QTRY_VERIFY(!session.loading());
        await(session.notifier().login("chef", "demo1234"));
        await(session.notifier().selectStaff("s1"));
        map.router = std::make_unique<AppRouter>(
            RedirectInputs{true, RouteSession{true, false, QString("/branch/b1"), QString("s1")}});
        map.router->start();
        map.router->go("/map/b1");
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Must come before any component is created, because the screen's state is made by QML and
        // not by this test.
        ScreenState::attachServices(*engine, map.app());
        window = std::make_unique<QQuickWindow>();
        window->resize(1280, 800);
        QQmlComponent component(engine.get(), QUrl("qrc:/Kelvarion/Pos/features/table_map/TableMapScreen.qml"));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        screen.reset(component.createWithInitialProperties({{"page", QVariant::fromValue(map.router->currentPage())}}));
        auto *item = qobject_cast<QQuickItem *>(screen.get());
        // An object made by a component has no visual parent. Without this it would not be drawn,
        // and named() and showsText(), which walk down from the content item, would miss it.
        item->setParentItem(root());
        item->setSize(QSizeF(1280, 800));
        QQmlComponent hostComponent(engine.get());
        hostComponent.setData("import Kelvarion.Pos\nDialogHost {}", QUrl());
        QVERIFY2(hostComponent.isReady(), qPrintable(hostComponent.errorString()));
        host.reset(hostComponent.createWithInitialProperties(
            {{"service", QVariant::fromValue(static_cast<QObject *>(&map.dialogs()))}}));
        // Parented after the screen, so the host is stacked above it.
        qobject_cast<QQuickItem *>(host.get())->setParentItem(root());
        window->show();
        // The tests act through this state, so wait until it shows the map; before that there may
        // be no seats to press.
        QTRY_VERIFY((map.state = item->findChild<TableMapScreenState *>()) != nullptr);
        QTRY_COMPARE(map.state->view(), QStringLiteral("map"));
        map.settle();
    }

private slots:
    void initTestCase() {
        // The style has to be chosen before the first Controls type is loaded, hence once here and
        // not in openScreen.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        previousHandler = qInstallMessageHandler(collectWarnings);
    }
    void init() {
        warnings.clear();
        map.create();
        openScreen();
    }
    void cleanup() {
        // Dismissing one dialog can uncover another, so each round waits until the top one has
        // changed. The old pointer is only compared, never followed, and the limit of five keeps a
        // stuck dialog from looping forever.
        for (int i = 0; i < 5 && map.dialogs().top(); ++i) {
            const DialogState *dismissed = map.dialogs().top();
            map.dialogs().top()->dismiss();
            QTRY_VERIFY(map.dialogs().top() != dismissed);
        }
        map.settle();
        host.reset();
        screen.reset();
        window.reset();
        engine.reset();
        map.reset();
        // Checked last, so warnings raised while the views are torn down count too.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void seatMenuSheet() {
        map.state->longPressSeat("/seat/12");
        QTRY_VERIFY(named(root(), "seatMenuSheet"));
        QVERIFY(showsText(root(), "Tisch 12"));
        QVERIFY(showsText(root(), "€ 7.50"));
        for (const char *entry : {"Tisch umbuchen", "Bonier-Protokoll", "Bezahlen (€ 7.50)", "Warenkorb löschen"})
            QVERIFY2(showsText(root(), entry), qPrintable(entry));
        map.dialogs().top<SeatMenuState>()->choose(SeatMenu::remove);
        // The question is left open on purpose of the check alone; cleanup dismisses it and
        // nothing is deleted.
        QTRY_VERIFY(showsText(root(), "Möchtest du den Warenkorb von Tisch 12 wirklich löschen?"));
    }

    void transferDialog() {
        map.state->longPressSeat("/seat/12");
        QTRY_VERIFY(map.dialogs().top<SeatMenuState>());
        map.dialogs().top<SeatMenuState>()->choose(SeatMenu::transfer);
        QTRY_VERIFY(named(root(), "mapTransferDialog"));
        QTRY_VERIFY(showsText(root(), "Tisch 12 umbuchen"));
        QVERIFY(named(root(), "mapTransferTabs"));
        QVERIFY(showsText(root(), "Bar"));
        QVERIFY(showsText(root(), "Kunden"));
        QVERIFY(named(root(), "mapTransferSeat-/seat/14"));
        map.dialogs().top<MapTransferDialogState>()->setSearchText("zz");
        QTRY_VERIFY(showsText(root(), "Keine Tische gefunden"));
        // The message takes the grid's place instead of appearing beside it.
        QVERIFY(!named(root(), "mapTransferGrid"));
    }

    void customerList() {
        map.state->selectTab("__customers__");
        QTRY_VERIFY(named(root(), "customerList"));
        QTRY_VERIFY(showsText(root(), "Anna Huber"));
        QVERIFY(showsText(root(), "Kein offener Warenkorb"));
        // The result count belongs to a search: absent with an empty search field, it reads "0
        // Ergebnisse" once "zzz" matches nobody.
        QVERIFY(!named(root(), "customerResults"));
        // The list of the layout in use: the hidden layouts' lists watch no map.
        CustomerListState *list = nullptr;
        for (CustomerListState *candidate : screen->findChildren<CustomerListState *>()) {
            if (candidate->map())
                list = candidate;
        }
        QVERIFY(list);
        list->setSearchText("zzz");
        QTRY_VERIFY(showsText(root(), "Keine Kunden gefunden"));
        QVERIFY(showsText(root(), "0 Ergebnisse"));
    }

    // The company field only for a business; "Erstellen" is off while its request runs.
    void newCustomerDialog() {
        // Limited to POST, so other requests to the same path are answered without the delay.
        map.backend().setFault("/api/pos/customers", FakeFault::delayed(2000), "POST"); // still running when the view is looked at
        map.state->showCreateCustomerDialog();
        QTRY_VERIFY(named(root(), "mapNewCustomerDialog"));
        QVERIFY(!named(root(), "mapNewCustomerCompany"));
        auto *dialog = map.dialogs().top<NewCustomerDialogState>();
        dialog->setFields("business", "Rebstock GmbH", "", "");
        QTRY_VERIFY(named(root(), "mapNewCustomerCompany"));
        QQuickItem *create = named(root(), "mapNewCustomerCreate");
        // The last two fields are still empty here, so they are not needed for the button to be
        // on.
        QVERIFY(create && create->isEnabled());
        dialog->create();
        QTRY_VERIFY(!create->isEnabled());
        // The dialog closes by itself after the answer. The two-second delay fits into the default
        // five-second wait; `create` must not be used from here on.
        QTRY_VERIFY(!map.dialogs().top());
    }
};

} // namespace tst_seat_menu_view

// Windows and Quick items need a GUI application, so the guiless main would not do here.
QTEST_MAIN(tst_seat_menu_view::TestSeatMenuView)
#include "tst_seat_menu_view.moc"
