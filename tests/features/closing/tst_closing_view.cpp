// The day closing screen as staff see it, on the demo business: built from the route's page with
// the app's services, it shows the day's open invoices and the stored closing of the day before,
// opens that closing's report and comes back, without a single QML warning. With KPOS_SHOTS_DIR
// set (run under Xvfb with QT_QPA_PLATFORM=xcb) it saves screenshots, light and dark.
#include "core/routing/app_router.h"
#include "qt_warnings.h"
#include "visible_items.h"
#include "features/closing/closing_screen_state.h"
#include "shared/widgets/screen_state.h"
#include "material_theme.h"
#include "test_env.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

namespace tst_closing_view {

namespace {
QStringList &warnings = collectedQtWarnings();

} // namespace

class TestClosingView : public QObject {
    Q_OBJECT

    QString shots;

    void shot(QQuickWindow &window, const QString &name) {
        if (shots.isEmpty())
            return;
        QTest::qWait(400); // let the icon font and the layout settle
        QVERIFY(window.grabWindow().save(shots + "/" + name + ".png"));
    }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
        shots = qEnvironmentVariable("KPOS_SHOTS_DIR");
    }
    void cleanupTestCase() { removeQtWarningCollector(); }

    void demoDayAndReport_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void demoDayAndReport() {
        QFETCH(bool, dark);
        if (dark && shots.isEmpty())
            QSKIP("the dark theme only changes the screenshots");
        warnings.clear();
        TestEnv env; // the demo business; the fake clock stands on the fixtures' day
        AppRouter router({true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router.go("/map/mitte");
        router.push("/closing/mitte");

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        ScreenState::attachServices(engine, env.services());
        QQuickWindow window;
        window.resize(1280, 800);
        QQmlComponent component(&engine, QUrl("qrc:/Kelvarion/Pos/features/closing/ClosingScreen.qml"));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"page", QVariant::fromValue(router.currentPage())}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *screen = qobject_cast<QQuickItem *>(object.get());
        if (dark) {
            const QString themeError = useDarkMaterialTheme(screen);
            QVERIFY2(themeError.isEmpty(), qPrintable(themeError));
        }
        screen->setParentItem(window.contentItem());
        screen->setSize(QSizeF(1280, 800));
        window.show();

        auto *state = screen->findChild<ClosingScreenState *>("closingState");
        QVERIFY(state);
        QTRY_COMPARE(visibleTexts(screen, "dayStatus"), QStringList({"5 Rechnungen ohne Abschluss"}));
        QCOMPARE(visibleTexts(screen, "kpiLabel"), QStringList({"Umsatz", "Rechnungen", "Ø Bon", "Sonderb."}));
        QCOMPARE(visibleTexts(screen, "kpiValue"), QStringList({"€157.90", "5", "€31.58", "2"}));
        QCOMPARE(visibleTexts(screen, "paymentChip"),
                 QStringList({"Bar: €78.80", "Karte: €66.90", "EC-Karte (manuell): €17.20", "Gutschein: €20.00"}));
        QTRY_COMPARE(visibleTexts(screen, "historyPeriod"), QStringList({"13.12.2026"}));
        QCOMPARE(visibleTexts(screen, "historyStatus"), QStringList({"Abgeschlossen"}));
        QCOMPARE(visibleTexts(screen, "historyFigure"), QStringList({"€36.50", "2", "1"}));
        QCOMPARE(visibleTexts(screen, "screenTitle"), QStringList({"Tagesabschluss"}));
        QVERIFY(screen->findChild<QQuickItem *>("createButton")->isEnabled());
        shot(window, QStringLiteral("closing-main-") + (dark ? "dark" : "light"));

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
        shot(window, QStringLiteral("closing-report-") + (dark ? "dark" : "light"));

        // Back: the day panel shows the closing's day, which has nothing open any more.
        QMetaObject::invokeMethod(screen->findChild<QObject *>("backButton"), "clicked");
        QTRY_COMPARE(visibleTexts(screen, "screenTitle"), QStringList({"Tagesabschluss"}));
        QCOMPARE(state->formattedDate(), QStringLiteral("2026-12-13"));
        QTRY_COMPARE(visibleTexts(screen, "dayStatus"), QStringList({"Keine offenen Rechnungen"}));
        QMetaObject::invokeMethod(screen->findChild<QObject *>("backButton"), "clicked");
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/mitte"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

} // namespace tst_closing_view

QTEST_MAIN(tst_closing_view::TestClosingView)
#include "tst_closing_view.moc"
