// The day closing screen as staff see it, on the demo business: built from the route's page with
// the app's services, it shows the day's open invoices and the stored closing of the day before,
// opens that closing's report and comes back, without a single QML warning. With KPOS_SHOTS_DIR
// set (run under Xvfb with QT_QPA_PLATFORM=xcb) it saves screenshots, light and dark.
#include "core/routing/app_router.h"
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


namespace {
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.append(message);
    previousHandler(type, context, message);
}

// Visible texts by object name, in item order (view delegates are items, not QObject children).
void collectTexts(QQuickItem *item, const QString &objectName, QStringList &texts) {
    if (!item->isVisible())
        return;
    if (item->objectName() == objectName)
        texts.append(item->property("text").toString());
    for (QQuickItem *child : item->childItems())
        collectTexts(child, objectName, texts);
}
QStringList textsOf(QQuickItem *root, const QString &objectName) {
    QStringList texts;
    collectTexts(root, objectName, texts);
    return texts;
}
QQuickItem *findVisible(QQuickItem *item, const char *className) {
    if (!item->isVisible())
        return nullptr;
    if (item->inherits(className))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisible(child, className))
            return found;
    }
    return nullptr;
}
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
        previousHandler = qInstallMessageHandler(collectWarnings);
        shots = qEnvironmentVariable("KPOS_SHOTS_DIR");
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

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
        QTRY_COMPARE(textsOf(screen, "dayStatus"), QStringList({"5 Rechnungen ohne Abschluss"}));
        QCOMPARE(textsOf(screen, "kpiLabel"), QStringList({"Umsatz", "Rechnungen", "Ø Bon", "Sonderb."}));
        QCOMPARE(textsOf(screen, "kpiValue"), QStringList({"€157.90", "5", "€31.58", "2"}));
        QCOMPARE(textsOf(screen, "paymentChip"),
                 QStringList({"Bar: €78.80", "Karte: €66.90", "EC-Karte (manuell): €17.20", "Gutschein: €20.00"}));
        QTRY_COMPARE(textsOf(screen, "historyPeriod"), QStringList({"13.12.2026"}));
        QCOMPARE(textsOf(screen, "historyStatus"), QStringList({"Abgeschlossen"}));
        QCOMPARE(textsOf(screen, "historyFigure"), QStringList({"€36.50", "2", "1"}));
        QCOMPARE(textsOf(screen, "screenTitle"), QStringList({"Tagesabschluss"}));
        QVERIFY(screen->findChild<QQuickItem *>("createButton")->isEnabled());
        shot(window, QStringLiteral("closing-main-") + (dark ? "dark" : "light"));

        // The stored closing of the day before: its report.
        QQuickItem *list = screen->findChild<QQuickItem *>("historyList");
        QQuickItem *card = findVisible(list, "QQuickItemDelegate");
        QVERIFY(card);
        QMetaObject::invokeMethod(card, "clicked");
        QTRY_COMPARE(textsOf(screen, "screenTitle"), QStringList({"Tagesabschluss Detail"}));
        QTRY_COMPARE(textsOf(screen, "reportTitle"), QStringList({"Tagesabschluss 13.12.2026"}));
        QCOMPARE(textsOf(screen, "heroRevenue"), QStringList({"€36.50"}));
        QCOMPARE(textsOf(screen, "stornoText"), QStringList({"1 Storno (€15.00)"}));
        QCOMPARE(textsOf(screen, "sectionHeading"),
                 QStringList({"Zahlungsarten", "Steuerübersicht", "Personal", "Kategorien"}));
        shot(window, QStringLiteral("closing-report-") + (dark ? "dark" : "light"));

        // Back: the day panel shows the closing's day, which has nothing open any more.
        QMetaObject::invokeMethod(screen->findChild<QObject *>("backButton"), "clicked");
        QTRY_COMPARE(textsOf(screen, "screenTitle"), QStringList({"Tagesabschluss"}));
        QCOMPARE(state->formattedDate(), QStringLiteral("2026-12-13"));
        QTRY_COMPARE(textsOf(screen, "dayStatus"), QStringList({"Keine offenen Rechnungen"}));
        QMetaObject::invokeMethod(screen->findChild<QObject *>("backButton"), "clicked");
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/mitte"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

QTEST_MAIN(TestClosingView)
#include "tst_closing_view.moc"
