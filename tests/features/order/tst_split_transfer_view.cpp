// The split dialog's and the seat picker's views as the dialog host builds them: the layout by
// window width, the lists, totals and buttons following the picks, tabs and badges following the
// search, names shown as plain text, and no QML warning.
#include "features/order/seat_picker_dialog_state.h"
#include "features/order/split_bill_dialog_state.h"
#include "plain_text_check.h"
#include "shared/widgets/screen_state.h"
#include "test_env.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

namespace {
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.append(message);
    previousHandler(type, context, message);
}

// A visible item by object name (its parents visible too).
QQuickItem *shown(QQuickItem *item, const QString &name) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = shown(child, name))
            return found;
    }
    return nullptr;
}

void collectTexts(QQuickItem *item, const QString &name, QStringList &texts) {
    if (!item->isVisible())
        return;
    if (item->objectName() == name)
        texts.append(item->property("text").toString());
    for (QQuickItem *child : item->childItems())
        collectTexts(child, name, texts);
}
QStringList textsOf(QQuickItem *root, const QString &name) {
    QStringList texts;
    if (root)
        collectTexts(root, name, texts);
    return texts;
}

LocalCartItem line(const QString &name, double price, int quantity) {
    LocalCartItem item;
    item.productId = "p-" + name;
    item.productName = name;
    item.price = price;
    item.quantity = quantity;
    item.tax = 19;
    return item;
}

Seat seat(const QString &id, const QString &name, const QString &section) {
    Seat s;
    s.id = id;
    s.name = name;
    s.section = section;
    return s;
}
} // namespace

class TestSplitTransferView : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;

    // The dialog's view in a window of `width`, sized as the host's popup sizes it.
    std::unique_ptr<QObject> build(DialogState &dialog, int width) {
        window = std::make_unique<QQuickWindow>();
        window->resize(width, 800);
        QQmlComponent component(engine.get(), dialog.view());
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{"dialog", QVariant::fromValue(&dialog)}}));
        auto *view = qobject_cast<QQuickItem *>(object.get());
        view->setParentItem(window->contentItem());
        window->show();
        view->setSize(QSizeF(view->implicitWidth(), view->implicitHeight()));
        return object;
    }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        previousHandler = qInstallMessageHandler(collectWarnings);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
    }
    void cleanupTestCase() {
        window.reset();
        engine.reset();
        qInstallMessageHandler(previousHandler);
    }
    void init() { warnings.clear(); }
    void cleanup() {
        window.reset();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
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
        QCOMPARE(bool(shown(view, "wideSplitLayout")), wide);
        QCOMPARE(bool(shown(view, "narrowSplitLayout")), !wide);
        const QString prefix = wide ? "wide" : "narrow";
        if (wide)
            QVERIFY(view->implicitWidth() <= width - 32);
        else
            QCOMPARE(view->implicitWidth(), width - 32.0);

        dialog.pick(0);
        QTRY_COMPARE(textsOf(shown(view, prefix + "RemainingList"), "cardCount"),
                     (QStringList{"2x á €4,80", "1x á €3,00"}));
        if (!wide) {
            QCOMPARE(shown(view, "splitTab")->property("text").toString(), QStringLiteral("Split (1)"));
            QMetaObject::invokeMethod(shown(view, "splitTab"), "clicked");
            QTRY_VERIFY(shown(view, "narrowSplitList"));
        }
        QTRY_COMPARE(textsOf(shown(view, prefix + "SplitList"), "cardCount"), QStringList{"1x á €4,80"});
        QCOMPARE(shown(view, prefix + "SplitTotal")->property("text").toString(), QStringLiteral("€4,80"));
        QVERIFY(markupReadingTexts(view).isEmpty());

        // A tap on the split card takes the unit back.
        QMetaObject::invokeMethod(shown(view, "splitCard_0"), "clicked");
        QCOMPARE(dialog.pickedUnits(), 0);
        QTRY_COMPARE(textsOf(shown(view, prefix + "SplitList"), "emptyListText"),
                     QStringList{"Tippe auf Artikel zum Splitten"});

        for (int i = 0; i < 3; ++i)
            dialog.pick(0);
        dialog.pick(1);
        QVERIFY(!shown(view, wide ? "splitMove" : "narrowSplitMove")->isEnabled());
        QVERIFY(shown(view, wide ? "splitPay" : "narrowSplitPay")->isEnabled());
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
        data.seats = {seat("/seat/t2", "Tisch 2", "sec-g"), seat("/seat/t3", "<b>Tisch 3</b>", "sec-g"),
                      seat("/seat/bar", "Bar", "sec-x")};
        Cart taken;
        taken.seatId = "/seat/t2";
        taken.items = {CartItem{}};
        data.carts = {taken};
        SeatPickerDialogState picker(SeatPickerRules::pickerInput(data.seats, data, "Tisch umbuchen"));
        std::unique_ptr<QObject> object = build(picker, width);
        auto *view = qobject_cast<QQuickItem *>(object.get());
        if (width < 600) {
            QCOMPARE(view->implicitWidth(), width * 0.95);
            QCOMPARE(view->implicitHeight(), 800 * 0.8);
        } else {
            QCOMPARE(view->implicitWidth(), 600.0);
            QCOMPARE(view->implicitHeight(), 500.0);
        }
        QVERIFY(shown(view, "seatGroupTabs"));
        QCOMPARE(textsOf(view, "seatGroupName"), (QStringList{"Hauptbereich", "Gastraum"}));
        QCOMPARE(textsOf(view, "seatGroupCount"), (QStringList{"1", "2"}));
        QCOMPARE(shown(view, "seatGroupGrid_0")->property("columns").toInt(), columns);
        QVERIFY(!shown(view, "seatSearchClear"));
        QVERIFY(markupReadingTexts(view).isEmpty());

        QMetaObject::invokeMethod(shown(view, "seatGroupTab_1"), "clicked");
        QTRY_VERIFY(shown(view, "seatGroupGrid_1"));
        QTRY_COMPARE(textsOf(shown(view, "seatGroupGrid_1"), "seatTileBusy"), QStringList{"Besetzt"});
        picker.setSearchText("xyz");
        QTRY_COMPARE(textsOf(view, "seatGroupCount"), (QStringList{"0", "0"}));
        QCOMPARE(textsOf(shown(view, "seatGroupGrid_1"), "seatGridEmptyText"), QStringList{"Keine Tische gefunden"});
        QVERIFY(shown(view, "seatSearchClear"));
        QMetaObject::invokeMethod(shown(view, "seatSearchClear"), "clicked");
        QCOMPARE(picker.searchText(), QString());
        QTRY_COMPARE(textsOf(view, "seatGroupCount"), (QStringList{"1", "2"}));

        QMetaObject::invokeMethod(shown(view, "seatTile_/seat/t2"), "clicked");
        QVERIFY(picker.isClosed());
    }

    // One group: its grid without tabs; no seat at all: "Keine Tische".
    void seatPickerWithoutTabs() {
        MapData data;
        data.seats = {seat("/seat/t2", "Tisch 2", "sec-x")};
        SeatPickerDialogState single(SeatPickerRules::pickerInput(data.seats, data, "Tisch umbuchen"));
        std::unique_ptr<QObject> object = build(single, 1280);
        auto *view = qobject_cast<QQuickItem *>(object.get());
        QVERIFY(!shown(view, "seatGroupTabs"));
        QVERIFY(shown(view, "seatTile_/seat/t2"));
        object.reset();

        SeatPickerDialogState none(SeatPickerRules::pickerInput({}, data, "Tisch umbuchen"));
        object = build(none, 1280);
        view = qobject_cast<QQuickItem *>(object.get());
        QVERIFY(!shown(view, "seatGroupTabs"));
        QCOMPARE(textsOf(view, "seatGridEmptyText"), QStringList{"Keine Tische"});
    }
};

QTEST_MAIN(TestSplitTransferView)
#include "tst_split_transfer_view.moc"
