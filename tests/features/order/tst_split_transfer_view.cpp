// The split dialog's and the seat picker's views as the dialog host builds them: the layout by
// window width, the lists, totals and buttons following the picks, tabs and badges following the
// search, names shown as plain text, and no QML warning.
#include "features/order/seat_picker_dialog_state.h"
#include "features/order/split_bill_dialog_state.h"
#include "plain_text_check.h"
#include "qt_warnings.h"
#include "seat_records.h"
#include "shared/widgets/screen_state.h"
#include "test_env.h"
#include "visible_items.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

namespace tst_split_transfer_view {

using namespace SeatRecords;

namespace {
// Drives two dialog views through real QML in a shown window, with no dialog host around them.
// Each test makes a dialog state first, lets build() load its view into a fresh window, then
// changes the state or invokes item signals and reads the result back from items found by object
// name. One engine serves all tests, while the window is replaced per build and dropped after each
// test. State changes are compared at once, but lists and badges that follow them are mostly
// awaited. Any Qt warning collected during a test fails it in cleanup().
LocalCartItem line(const QString &name, double price, int quantity) {
    LocalCartItem item;
    item.productId = "p-" + name;
    item.productName = name;
    item.price = price;
    item.quantity = quantity;
    item.tax = 19;
    return item;
}

} // namespace

class TestSplitTransferView : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> engine;
    // Kept as a member because the view has it only as its visual parent: the caller owns the view
    // and lets it go first, then cleanup() drops the window.
    std::unique_ptr<QQuickWindow> window;

    // The dialog's view in a window of `width`, sized as the host's popup sizes it.
    std::unique_ptr<QObject> build(DialogState &dialog, int width) {
        window = std::make_unique<QQuickWindow>();
        window->resize(width, 800);
        QQmlComponent component(engine.get(), dialog.view());
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        // The dialog goes in as an initial property, so the view's bindings find it when first
        // evaluated. The view keeps a plain pointer to it, so the dialog must outlive the returned
        // object.
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{"dialog", QVariant::fromValue(&dialog)}}));
        auto *view = qobject_cast<QQuickItem *>(object.get());
        view->setParentItem(window->contentItem());
        window->show();
        // No popup sizes the view here, so it would stay without its implicit size. That size is
        // read once the view is in the window, since the tests expect it to follow the window's
        // width.
        view->setSize(QSizeF(view->implicitWidth(), view->implicitHeight()));
        return object;
    }

private slots:
    void initTestCase() {
        // The style has to be chosen before the engine loads any Controls type; later calls have
        // no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
    }
    void cleanupTestCase() {
        // Window before engine, so no QML item outlives the engine that runs it.
        window.reset();
        engine.reset();
        removeQtWarningCollector();
    }
    void init() { collectedQtWarnings().clear(); }
    void cleanup() {
        // Dropped before the check, so warnings raised while the window is torn down count as
        // well.
        window.reset();
        QVERIFY2(collectedQtWarnings().isEmpty(), qPrintable(collectedQtWarnings().join('\n')));
    }

    // Wide from 600 pixels: both lists side by side and the three actions; narrow below: the
    // tabs with the split count. Taps move units across; every unit picked greys "Umbuchen".
    void splitDialogLayouts_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("599") << 599 << false;
        QTest::newRow("600") << 600 << true;
        QTest::newRow("1280") << 1280 << true;
    }
    void splitDialogLayouts() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        SplitBillDialogState dialog({line("<b>fett</b>", 4.8, 3), line("Wasser", 3.0, 1)});
        std::unique_ptr<QObject> object = build(dialog, width);
        auto *view = qobject_cast<QQuickItem *>(object.get());
        QCOMPARE(bool(visibleItem(view, "wideSplitLayout")), wide);
        QCOMPARE(bool(visibleItem(view, "narrowSplitLayout")), !wide);
        const QString prefix = wide ? "wide" : "narrow";
        // Wide content may be smaller than the window less 32 pixels; narrow content fills it
        // exactly, so 599 gives 567.
        if (wide)
            QVERIFY(view->implicitWidth() <= width - 32);
        else
            QCOMPARE(view->implicitWidth(), width - 32.0);

        // One of the three units at 4,80 crosses over: two stay beside the single Wasser, and the
        // split total is 4,80.
        dialog.pick(0);
        QTRY_COMPARE(visibleTexts(visibleItem(view, prefix + "RemainingList"), "cardCount"),
                     (QStringList{"2x á €4,80", "1x á €3,00"}));
        if (!wide) {
            QCOMPARE(visibleItem(view, "splitTab")->property("text").toString(), QStringLiteral("Split (1)"));
            // The narrow layout shows its split list under this tab, so it is selected before the
            // checks that both layouts share.
            visibleItem(view, "splitTab")->setProperty("checked", true);
            QTRY_VERIFY(visibleItem(view, "narrowSplitList"));
        }
        QTRY_COMPARE(visibleTexts(visibleItem(view, prefix + "SplitList"), "cardCount"), QStringList{"1x á €4,80"});
        QCOMPARE(visibleItem(view, prefix + "SplitTotal")->property("text").toString(), QStringLiteral("€4,80"));
        // The name "<b>fett</b>" is on screen by now, so an item that reads its text as markup
        // would be listed here.
        QVERIFY(markupReadingTexts(view).isEmpty());

        // A tap on the split card takes the unit back.
        QMetaObject::invokeMethod(visibleItem(view, "splitCard_0"), "clicked");
        QCOMPARE(dialog.pickedUnits(), 0);
        QTRY_COMPARE(visibleTexts(visibleItem(view, prefix + "SplitList"), "emptyListText"),
                     QStringList{"Tippe auf Artikel zum Splitten"});

        // Three picks use up the first line. Index 1 still means Wasser afterwards, so the fourth
        // pick leaves nothing on the table: moving is off, paying stays on.
        for (int i = 0; i < 3; ++i)
            dialog.pick(0);
        dialog.pick(1);
        QVERIFY(!visibleItem(view, wide ? "splitMove" : "narrowSplitMove")->isEnabled());
        QVERIFY(visibleItem(view, wide ? "splitPay" : "narrowSplitPay")->isEnabled());
    }

    // Tabs with badges only from two groups; the search narrows tiles and badges and says "Keine
    // Tische gefunden"; the clear button shows only while there is text; 4 or 6 columns.
    void seatPickerLayouts_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("599") << 599 << 4;
        QTest::newRow("600") << 600 << 6;
    }
    void seatPickerLayouts() {
        QFETCH(int, width);
        QFETCH(int, columns);
        MapData data;
        Section hall;
        hall.id = "sec-g";
        hall.name = "Gastraum";
        data.sections = {hall};
        // "sec-x" has no section in the data, so Bar lands in "Hauptbereich", while both tables go
        // to "Gastraum". That gives the two groups needed for tabs, with badges 1 and 2.
        data.seats = {seat("/seat/t2", "Tisch 2", "sec-g"), seat("/seat/t3", "<b>Tisch 3</b>", "sec-g"),
                      seat("/seat/bar", "Bar", "sec-x")};
        Cart taken;
        taken.seatId = "/seat/t2";
        // A single default item is enough for Tisch 2 to count as taken; it is the one tile
        // expected to say "Besetzt".
        taken.items = {CartItem{}};
        data.carts = {taken};
        SeatPickerDialogState picker(SeatPickerRules::pickerInput(data.seats, data, "Tisch umbuchen"));
        std::unique_ptr<QObject> object = build(picker, width);
        auto *view = qobject_cast<QQuickItem *>(object.get());
        // Below 600 the size is a share of the window: 599 gives 569.05 wide, and the 800 set in
        // build() gives 640 high. From 600 on it is fixed.
        if (width < 600) {
            QCOMPARE(view->implicitWidth(), width * 0.95);
            QCOMPARE(view->implicitHeight(), 800 * 0.8);
        } else {
            QCOMPARE(view->implicitWidth(), 600.0);
            QCOMPARE(view->implicitHeight(), 500.0);
        }
        QVERIFY(visibleItem(view, "seatGroupTabs"));
        QCOMPARE(visibleTexts(view, "seatGroupName"), (QStringList{"Hauptbereich", "Gastraum"}));
        QCOMPARE(visibleTexts(view, "seatGroupCount"), (QStringList{"1", "2"}));
        QCOMPARE(visibleItem(view, "seatGroupGrid_0")->property("columns").toInt(), columns);
        QVERIFY(!visibleItem(view, "seatSearchClear"));
        QVERIFY(markupReadingTexts(view).isEmpty());

        visibleItem(view, "seatGroupTab_1")->setProperty("checked", true);
        QTRY_VERIFY(visibleItem(view, "seatGroupGrid_1"));
        QTRY_COMPARE(visibleTexts(visibleItem(view, "seatGroupGrid_1"), "seatTileBusy"), QStringList{"Besetzt"});
        picker.setSearchText("xyz");
        // A search without hits empties both groups but keeps their tabs, so the badges drop to 0
        // instead of vanishing.
        QTRY_COMPARE(visibleTexts(view, "seatGroupCount"), (QStringList{"0", "0"}));
        QCOMPARE(visibleTexts(visibleItem(view, "seatGroupGrid_1"), "seatGridEmptyText"), QStringList{"Keine Tische gefunden"});
        QVERIFY(visibleItem(view, "seatSearchClear"));
        QMetaObject::invokeMethod(visibleItem(view, "seatSearchClear"), "clicked");
        QCOMPARE(picker.searchText(), QString());
        QTRY_COMPARE(visibleTexts(view, "seatGroupCount"), (QStringList{"1", "2"}));

        // The Gastraum tab is still selected after clearing the search, so the tile is visible.
        // Tisch 2 is taken, yet tapping it is accepted as a choice and closes the picker.
        QMetaObject::invokeMethod(visibleItem(view, "seatTile_/seat/t2"), "clicked");
        QVERIFY(picker.isClosed());
    }

    // One group: its grid without tabs; no seat at all: "Keine Tische".
    void seatPickerWithoutTabs() {
        MapData data;
        data.seats = {seat("/seat/t2", "Tisch 2", "sec-x")};
        SeatPickerDialogState single(SeatPickerRules::pickerInput(data.seats, data, "Tisch umbuchen"));
        std::unique_ptr<QObject> object = build(single, 1280);
        auto *view = qobject_cast<QQuickItem *>(object.get());
        QVERIFY(!visibleItem(view, "seatGroupTabs"));
        QVERIFY(visibleItem(view, "seatTile_/seat/t2"));
        // The next build() replaces the window, so the first view goes before the window it sits
        // in.
        object.reset();

        // The seat list passed first decides what is offered: it is empty here, although the map
        // data still holds a seat.
        SeatPickerDialogState none(SeatPickerRules::pickerInput({}, data, "Tisch umbuchen"));
        object = build(none, 1280);
        view = qobject_cast<QQuickItem *>(object.get());
        QVERIFY(!visibleItem(view, "seatGroupTabs"));
        QCOMPARE(visibleTexts(view, "seatGridEmptyText"), QStringList{"Keine Tische"});
        // Locals are destroyed in reverse order, so "none", declared after "object", would go
        // first and leave the view pointing at a dead dialog. Resetting here prevents that.
        object.reset();
    }
};

} // namespace tst_split_transfer_view

QTEST_MAIN(tst_split_transfer_view::TestSplitTransferView)
#include "tst_split_transfer_view.moc"
