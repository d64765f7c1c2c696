// The dialogs of a Friday night's service and closing on the demo, at the till's two screen
// sizes (1280×800 and 1024×768): the order screen's seat picker (moving the table, and the split
// bill's move), the table map's transfer dialog, and the confirmations of the day closing and the
// shift closure. Every tab and button that shows lies inside its dialog and the dialog inside the
// window; tabs that do not fit scroll inside their bar. Each tab is chosen in turn, so a tab
// brought into view is checked too. With KPOS_SHOTS_DIR set (under Xvfb, QT_QPA_PLATFORM=xcb)
// each dialog is saved.
#include "core/app_services.h"
#include "visible_items.h"
#include "core/dialogs/dialog_service.h"
#include "core/providers/map_data_provider.h"
#include "demo_routes.h"
#include "features/closing/closing_screen_state.h"
#include "features/closing/create_turnover_dialog_state.h"
#include "features/order/order_screen_state.h"
#include "features/order/seat_picker_dialog_state.h"
#include "features/order/split_bill_dialog_state.h"
#include "features/shift_closure/create_shift_closure_dialog_state.h"
#include "features/shift_closure/shift_closure_screen_state.h"
#include "features/table_map/map_transfer_dialog_state.h"
#include "features/table_map/seat_menu.h"
#include "features/table_map/table_map_screen_state.h"
#include "screenshot_app.h"

#include <QJsonArray>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>

namespace tst_dialogs_fit {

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

bool visibleUpwards(const QQuickItem *item) {
    for (; item; item = item->parentItem()) {
        if (!item->isVisible() || item->opacity() <= 0)
            return false;
    }
    return true;
}

// The view the dialog host made for `dialog`: the item whose "dialog" is that state.
QQuickItem *viewOf(QQuickItem *root, const DialogState *dialog) {
    if (root->property("dialog").value<QObject *>() == dialog)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = viewOf(child, dialog))
            return found;
    }
    return nullptr;
}

void collectControls(QQuickItem *item, QList<QQuickItem *> &out) {
    if (item->inherits("QQuickAbstractButton"))
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collectControls(child, out);
}

QString nameOf(const QQuickItem *control) {
    QString text = control->property("text").toString();
    if (text.isEmpty())
        text = control->objectName();
    return text.isEmpty() ? QString::fromLatin1(control->metaObject()->className()) : text;
}

// What is wrong with the dialog's fit: the dialog past the window's edge, a tab or button
// shown past the dialog's edge. Empty when it fits.
QStringList misfits(QQuickWindow *window, QQuickItem *view) {
    QStringList found;
    const QRectF dialog = sceneRect(view).adjusted(-0.5, -0.5, 0.5, 0.5);
    if (!QRectF(0, 0, window->width(), window->height()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(dialog))
        found.append(QStringLiteral("the dialog %1,%2 %3×%4 leaves the window")
                         .arg(dialog.x()).arg(dialog.y()).arg(dialog.width()).arg(dialog.height()));
    QList<QQuickItem *> controls;
    collectControls(view, controls);
    for (QQuickItem *control : controls) {
        if (!visibleUpwards(control))
            continue;
        const QRectF shown = shownRect(control);
        if (shown.isEmpty() || dialog.contains(shown))
            continue;
        found.append(QStringLiteral("\"%1\" at %2..%3 × %4..%5 outside the dialog %6..%7 × %8..%9")
                         .arg(nameOf(control))
                         .arg(shown.left()).arg(shown.right()).arg(shown.top()).arg(shown.bottom())
                         .arg(dialog.left()).arg(dialog.right()).arg(dialog.top()).arg(dialog.bottom()));
    }
    return found;
}

// More sections for Mitte, one table each, so that the tabs of both transfer dialogs run wider
// than the dialog.
void addSections(FakeBackend &backend) {
    QJsonArray sections = backend.state().value("sections").toArray();
    QJsonArray seats = backend.state().value("seats").toArray();
    int position = 10;
    for (const char *name : {"Wintergarten", "Galerie", "Stüberl", "Kaminzimmer"}) {
        const QString id = QStringLiteral("sec-fit-%1").arg(position);
        sections.append(QJsonObject{{"id", id}, {"name", QString::fromUtf8(name)}, {"branch", "/branch/mitte"},
                                    {"position", position}});
        seats.append(QJsonObject{{"id", QStringLiteral("/seat/fit-%1").arg(position)},
                                 {"name", QStringLiteral("Tisch %1").arg(position + 30)}, {"section", id},
                                 {"x", 1}, {"y", 1}, {"width", 1}, {"height", 1}, {"shape", "rectangle"}});
        ++position;
    }
    backend.state().insert("sections", sections);
    backend.state().insert("seats", seats);
}

} // namespace

class TestDialogsFit : public QObject {
    Q_OBJECT

    QString shots;
    QString size;

    // The dialog's view, once it has held still; checked, and saved as "fit-<name>-<size>".
    void checkFits(ScreenshotApp &app, const DialogState *dialog, const QString &name) {
        QQuickItem *view = nullptr;
        QTRY_VERIFY((view = viewOf(app.window()->contentItem(), dialog)) != nullptr);
        QTRY_VERIFY(view->width() > 0 && view->height() > 0);
        stillFrame(*app.window()); // the popup's opening and the tab bar's scrolling
        const QStringList wrong = misfits(app.window(), view);
        if (!shots.isEmpty())
            KPOS_VERIFY_DONE(app.save(shots, "fit-" + name + "-" + size));
        QVERIFY2(wrong.isEmpty(), qPrintable(name + ": " + wrong.join("; ")));
    }

    // Each tab of the bar chosen in turn, every one checked; the bar holds more than its width.
    void checkEveryTab(ScreenshotApp &app, const DialogState *dialog, const QString &barName, const QString &name,
                       const std::function<void(int)> &choose) {
        QQuickItem *view = nullptr;
        QTRY_VERIFY((view = viewOf(app.window()->contentItem(), dialog)) != nullptr);
        QQuickItem *bar = view->findChild<QQuickItem *>(barName);
        QVERIFY(bar);
        const int count = bar->property("count").toInt();
        QVERIFY2(count >= 2, qPrintable(QString::number(count)));
        const QQmlListReference tabs(bar, "contentChildren");
        qreal tabsWidth = 0;
        for (qsizetype i = 0; i < tabs.count(); ++i) {
            if (tabs.at(i)->inherits("QQuickTabButton"))
                tabsWidth += qobject_cast<QQuickItem *>(tabs.at(i))->width();
        }
        QVERIFY2(tabsWidth > bar->width(), "the tabs fit: nothing to scroll");
        for (int tab = 0; tab < count; ++tab) {
            choose(tab);
            checkFits(app, dialog, name + (tab == 0 ? QString() : QStringLiteral("-tab%1").arg(tab)));
            if (QTest::currentTestFailed())
                return;
        }
        // The last tab was brought into view inside the bar (the bar scrolls to it in an
        // animation, which a busy machine may not have ended yet).
        QQuickItem *last = qobject_cast<QQuickItem *>(tabs.at(count - 1));
        QTRY_VERIFY(sceneRect(bar).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(last)));
    }

private slots:
    void initTestCase() { shots = ScreenshotApp::shotsFolder(); }

    void dialogs_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }

    void dialogs() {
        QFETCH(QSize, window);
        size = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        addSections(app.backend());
        anchorDemoCarts(app.backend(), QDateTime::currentDateTimeUtc());
        anchorDemoDates(app.backend(), QDate::currentDate());
        KPOS_VERIFY_DONE(app.start(window, false));
        KPOS_VERIFY_DONE(app.signInAsAnna());
        DialogService &dialogs = app.services().dialogs();

        // The table map's transfer dialog of Tisch 2.
        TableMapScreenState *map = nullptr;
        QTRY_VERIFY((map = app.window()->findChild<TableMapScreenState *>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(map->view() == "map" && map->tiles()->rowCount() > 0, 10000);
        map->longPressSeat("/seat/t2");
        QTRY_VERIFY(dialogs.top<SeatMenuState>() != nullptr);
        dialogs.top<SeatMenuState>()->choose(SeatMenu::transfer);
        MapTransferDialogState *mapTransfer = nullptr;
        QTRY_VERIFY((mapTransfer = dialogs.top<MapTransferDialogState>()) != nullptr);
        checkEveryTab(app, mapTransfer, "mapTransferTabs", "map-transfer",
                      [mapTransfer](int tab) { mapTransfer->setCurrentTab(tab); });
        if (QTest::currentTestFailed())
            return;
        mapTransfer->cancel();
        QTRY_VERIFY(!dialogs.top());

        // The order screen of Tisch 2: moving the table, then the split bill's move.
        QTRY_VERIFY(app.services().mapDataProvider().peek("mitte").hasData());
        app.router()->go("/order/mitte/t2");
        OrderScreenState *order = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((order = app.window()->findChild<OrderScreenState *>("orderState")) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!order->isLoadingCart() && order->seat(), 10000);
        order->openTransferDialog();
        SeatPickerDialogState *picker = nullptr;
        QTRY_VERIFY((picker = dialogs.top<SeatPickerDialogState>()) != nullptr);
        const auto chooseTab = [&app, &picker](int tab) {
            QQuickItem *bar = viewOf(app.window()->contentItem(), picker)->findChild<QQuickItem *>("seatGroupTabs");
            bar->setProperty("currentIndex", tab);
        };
        checkEveryTab(app, picker, "seatGroupTabs", "seat-picker", chooseTab);
        if (QTest::currentTestFailed())
            return;
        picker->cancel();
        QTRY_VERIFY(!dialogs.top());

        order->openSplitDialog();
        SplitBillDialogState *split = nullptr;
        QTRY_VERIFY((split = dialogs.top<SplitBillDialogState>()) != nullptr);
        split->pick(0);
        split->move();
        QTRY_VERIFY((picker = dialogs.top<SeatPickerDialogState>()) != nullptr);
        QCOMPARE(picker->title(), QStringLiteral("Ziel-Tisch für Split wählen"));
        checkFits(app, picker, "split-picker");
        picker->cancel();
        QTRY_VERIFY(!dialogs.top());
        KPOS_VERIFY_DONE(app.backToMap());

        // The day closing's confirmation.
        app.router()->push("/closing/mitte");
        ClosingScreenState *closing = nullptr;
        QTRY_VERIFY((closing = app.window()->findChild<ClosingScreenState *>("closingState")) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(closing->createEnabled(), 10000);
        closing->showCreateTurnoverDialog();
        CreateTurnoverDialogState *turnover = nullptr;
        QTRY_VERIFY((turnover = dialogs.top<CreateTurnoverDialogState>()) != nullptr);
        checkFits(app, turnover, "day-closing");
        turnover->cancel();
        QTRY_VERIFY(!dialogs.top());
        KPOS_VERIFY_DONE(app.backToMap());

        // The shift closure's confirmation, with the branch's staff listed.
        app.router()->push("/shift-closure/mitte");
        ShiftClosureScreenState *shift = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shift = app.window()->findChild<ShiftClosureScreenState *>()) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shift->isShown(), 10000);
        shift->showCreateDialog();
        CreateShiftClosureDialogState *staff = nullptr;
        QTRY_VERIFY((staff = dialogs.top<CreateShiftClosureDialogState>()) != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(staff->listState(), QStringLiteral("list"), 10000);
        checkFits(app, staff, "shift-closure");
        staff->cancel();
        QTRY_VERIFY(!dialogs.top());
        KPOS_VERIFY_DONE(app.backToMap());
    }
};

} // namespace tst_dialogs_fit

QTEST_MAIN(tst_dialogs_fit::TestDialogsFit)
#include "tst_dialogs_fit.moc"
