// The day closing screen as staff see it, on the demo business: built from the route's page with
// the app's services, it shows the day's open invoices and the stored closing of the day before,
// opens that closing's report and comes back, without a single QML warning. With KPOS_SHOTS_DIR
// set (run under Xvfb with QT_QPA_PLATFORM=xcb) it saves screenshots, light and dark.
#include "features/closing/closing_screen_state.h"
#include "qt_warnings.h"
#include "screen_view.h"
#include "test_env.h"
#include "visible_items.h"

#include <QQuickStyle>
#include <QTest>

namespace tst_closing_view {

namespace {
QStringList &warnings = collectedQtWarnings();

} // namespace

class TestClosingView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
    }
    void cleanupTestCase() { removeQtWarningCollector(); }

    void demoDayAndReport_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void demoDayAndReport() {
        QFETCH(bool, dark);
        if (dark && ScreenView::shotsDir().isEmpty())
            QSKIP("the dark theme only changes the screenshots");
        warnings.clear();
        TestEnv env; // the demo business; the fake clock stands on the fixtures' day
        ScreenView view(env.services(), {.view = "features/closing/ClosingScreen.qml",
                                         .location = "/closing/mitte",
                                         .below = "/map/mitte",
                                         .dark = dark});
        QQuickItem *screen = view.root();
        auto *state = view.state<ClosingScreenState>("closingState");
        QVERIFY(state);
        QTRY_COMPARE(visibleTexts(screen, "dayStatus"), QStringList({"5 Rechnungen ohne Abschluss"}));
        QCOMPARE(visibleTexts(screen, "kpiLabel"), QStringList({"Umsatz", "Rechnungen", "Ø Bon", "Sonderb."}));
        QCOMPARE(visibleTexts(screen, "kpiValue"), QStringList({"€157.90", "5", "€31.58", "2"}));
        QCOMPARE(visibleTexts(screen, "paymentChip"),
                 QStringList({"Bar: €78.80", "Karte: €66.90", "EC-Karte (manuell): €17.20", "Gutschein: €20.00"}));
        QTRY_COMPARE(visibleTexts(screen, "historyPeriod"), QStringList({"13.12.2026"}));
        QCOMPARE(visibleTexts(screen, "historyStatus"), QStringList({"Abgeschlossen"}));
        QCOMPARE(visibleTexts(screen, "historyFigure"), QStringList({"€36.50", "1", "1"})); // one bill, one cancelled
        QCOMPARE(visibleTexts(screen, "screenTitle"), QStringList({"Tagesabschluss"}));
        QVERIFY(screen->findChild<QQuickItem *>("createButton")->isEnabled());
        view.shot(QStringLiteral("closing-main-") + (dark ? "dark" : "light"));

        // The stored closing of the day before: its report.
        QQuickItem *list = screen->findChild<QQuickItem *>("historyList");
        QQuickItem *card = visibleOfClass(list, "QQuickItemDelegate");
        QVERIFY(card);
        QMetaObject::invokeMethod(card, "clicked");
        QTRY_COMPARE(visibleTexts(screen, "screenTitle"), QStringList({"Tagesabschluss Detail"}));
        QTRY_COMPARE(visibleTexts(screen, "reportTitle"), QStringList({"Tagesabschluss 13.12.2026"}));
        QCOMPARE(visibleTexts(screen, "heroRevenue"), QStringList({"€36.50"}));
        QCOMPARE(visibleTexts(screen, "stornoText"), QStringList({"1 Storno (€15.00)"}));
        QCOMPARE(visibleTexts(screen, "sectionHeading"),
                 QStringList({"Zahlungsarten", "Steuerübersicht", "Personal", "Kategorien"}));
        view.shot(QStringLiteral("closing-report-") + (dark ? "dark" : "light"));

        // Back: the day panel shows the closing's day, which has nothing open any more.
        QMetaObject::invokeMethod(screen->findChild<QObject *>("backButton"), "clicked");
        QTRY_COMPARE(visibleTexts(screen, "screenTitle"), QStringList({"Tagesabschluss"}));
        QCOMPARE(state->formattedDate(), QStringLiteral("2026-12-13"));
        QTRY_COMPARE(visibleTexts(screen, "dayStatus"), QStringList({"Keine offenen Rechnungen"}));
        QMetaObject::invokeMethod(screen->findChild<QObject *>("backButton"), "clicked");
        QCOMPARE(view.router().currentLocation(), QStringLiteral("/map/mitte"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

} // namespace tst_closing_view

QTEST_MAIN(tst_closing_view::TestClosingView)
#include "tst_closing_view.moc"
