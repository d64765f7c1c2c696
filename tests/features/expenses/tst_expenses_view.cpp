// The real expenses screen in the running app against the fake backend: the gate, the form
// behind it, a receipt photo and a saved expense, driven by taps and typing; the QML may raise
// no warning. With KPOS_SHOTS_DIR set (run under Xvfb with QT_QPA_PLATFORM=xcb) it also saves
// screenshots of the gate and the form, in the light and the dark app theme.
#include "app/app_startup.h"
#include "qt_warnings.h"
#include "visible_items.h"
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/message_center.h"
#include "core/routing/app_router.h"
#include "core/routing/app_router_provider.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "fake_image_picker.h"
#include "features/expenses/expenses_screen_state.h"
#include "material_theme.h"
#include "test_env.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace tst_expenses_view {

namespace {
// This reference names the collector's own list, so clearing it at the start of a row empties the
// list itself, and the last check of the row sees only what that row has raised.
QStringList &qtWarnings = collectedQtWarnings();
// A photographed till receipt, drawn: white paper with lines of text on a wooden table.
QImage receiptPhoto() {
    QImage image(1200, 1600, QImage::Format_RGB32);
    image.fill(QColor(120, 84, 52));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawRect(300, 120, 600, 1360);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(36);
    painter.setFont(font);
    const QStringList lines{"GROSSMARKT HANSEN", "", "Mineralwasser 24x0,5l", "   12,50 EUR", "", "MwSt 20%   2,08",
                            "SUMME      12,50", "", "RE-2024-1234"};
    // The y passed to drawText is the text's baseline. Blank entries still take a step, so the
    // nine lines run from 220 to 220 + 8 * 70 = 780, well inside the paper, which spans 120 to
    // 1480.
    int y = 220;
    for (const QString &line : lines) {
        painter.drawText(340, y, line);
        y += 70;
    }
    return image;
}
} // namespace

class TestExpensesView : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Set once from the environment; while it is empty, shot() returns at once and the rows run
    // without saving pictures.
    QString shots;
    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<AppStartup> startup;
    // Not owned: the services take the fake over in the test, and this pointer stays behind to
    // queue its answers.
    FakeImagePicker *picker = nullptr;

    QQuickWindow *window() { return qobject_cast<QQuickWindow *>(startup->window()); }
    AppRouter *router() { return startup->services()->routerProvider().router(); }
    // Starts from the stack's current item, not from the window, so pages lying beneath the
    // current one are not searched. It looks afresh on each call because navigation changes the
    // current item.
    QQuickItem *screen() {
        QObject *stack = startup->window()->findChild<QObject *>("pageStack");
        auto *current = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        return visibleItem(current, QStringLiteral("ExpensesScreen"));
    }
    QQuickItem *item(const QString &name) { return visibleItem(screen(), name); }
    // Null while another page is current, which lets the test wait on it for the expenses page to
    // arrive.
    ExpensesScreenState *state() { return screen() ? screen()->findChild<ExpensesScreenState *>("expensesState") : nullptr; }

    void tap(const QString &name) {
        QQuickItem *target = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (target = item(name)) != nullptr; }, 8000), qPrintable(name));
        scrollTo(target);
        // The centre is worked out after scrolling, because scrolling moves the target within the
        // scene; a point taken earlier would click whatever lies there now.
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre);
    }
    // Goes up to the nearest flickable and puts the target 80 pixels below its top edge, as far as
    // the content allows. A target at 900 in content 1400 high, seen through a view of 800, asks
    // for 820 but gets the maximum, 600. Without a flickable above it, nothing moves.
    void scrollTo(QQuickItem *target) {
        for (QQuickItem *parent = target->parentItem(); parent; parent = parent->parentItem()) {
            if (parent->inherits("QQuickFlickable")) {
                const QPointF inContent = target->mapToItem(parent->property("contentItem").value<QQuickItem *>(), QPointF(0, 0));
                // Content shorter than the view would give a negative maximum, and std::clamp
                // needs an upper bound that is not below the lower one.
                const qreal maxY = std::max(0.0, parent->property("contentHeight").toReal() - parent->height());
                parent->setProperty("contentY", std::clamp(inContent.y() - 80, 0.0, maxY));
                QVERIFY(waitForFrame(*window()));
                return;
            }
        }
    }
    // The named item is a wrapper around the real input, so the first visible text input or text
    // edit among its descendants gets the focus. The keys go to the window, which passes them to
    // the focused item; the focus therefore has to be set before the first key.
    void type(const QString &fieldName, const QString &text) {
        QQuickItem *field = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (field = item(fieldName)) != nullptr; }, 8000));
        scrollTo(field);
        for (QQuickItem *candidate : field->findChildren<QQuickItem *>()) {
            if ((candidate->inherits("QQuickTextInput") || candidate->inherits("QQuickTextEdit")) && candidate->isVisible()) {
                candidate->forceActiveFocus();
                for (const QChar c : text) {
                    // keyClick() takes a plain char, which covers ASCII only. The "ß" in
                    // "Großmarkt" is 0xDF and takes the other path.
                    if (c.unicode() < 0x80)
                        QTest::keyClick(window(), c.toLatin1());
                    else // umlauts: the text alone, as a German keyboard layout sends it
                        QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
                }
                return;
            }
        }
        QFAIL("no text input");
    }
    void shot(const QString &name) {
        if (shots.isEmpty())
            return;
        // save() returns false when the file cannot be written, for example into a directory that
        // does not exist, and that fails the test.
        QVERIFY(stillFrame(*window()).save(shots + "/" + name + ".png"));
    }

private slots:
    // Runs once before both rows. The style has to be chosen before any QML that imports Qt Quick
    // Controls is loaded; setting it later has no effect.
    void initTestCase() {
        shots = qEnvironmentVariable("KPOS_SHOTS_DIR");
        QQuickStyle::setStyle("Material");
        installQtWarningCollector();
    }

    // The row's tag also becomes the suffix of the settings file and the screenshots, so the two
    // rows do not overwrite each other's files.
    void gateFormPhotoAndSave_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void gateFormPhotoAndSave() {
        QFETCH(bool, dark);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        qtWarnings.clear();
        backend = std::make_unique<FakeBackend>();
        backend->loadFixtures();
        installDemoRoutes(*backend);
        QVERIFY(backend->start() != 0);

        const QString prefs = dir.filePath(suffix + ".json");
        QFile file(prefs);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written once the backend is up, because the app finds the server through this address.
        // Closing the file flushes it before startup->run() can read it.
        file.write("{\"server_url\": \"" + backend->baseUrl().toUtf8() + "\"}");
        file.close();
        AppStartup::Options options;
        options.arguments = {"kelvarion-pos", "--prefs", prefs};
        // The token is copied into the lambda, so the settings loader holds no reference to the
        // backend.
        options.loadSettings = [token = backend->token()] { return testSettings(token, "http://127.0.0.1:9"); };
        startup = std::make_unique<AppStartup>(std::move(options));
        QVERIFY(startup->run());
        auto fake = std::make_unique<FakeImagePicker>();
        // Taken before the move, which leaves the unique_ptr null.
        picker = fake.get();
        startup->services()->useImagePicker(std::move(fake));
        window()->resize(1280, 800);
        if (dark) {
            const QString themeError = useDarkMaterialTheme(window());
            QVERIFY2(themeError.isEmpty(), qPrintable(themeError));
        }

        AuthStateProvider &session = startup->services()->authState();
        QTRY_VERIFY(!session.loading());
        // Login, branch and staff follow one another, each awaited before the next. Only then does
        // the router settle on the branch's map, and the expenses page is pushed on top of it, so
        // the back button at the end has the map to return to.
        await(session.notifier().login("chef", "demo1234"));
        await(session.notifier().selectBranch("/branch/mitte"));
        await(session.notifier().selectStaff("s-mehmet"));
        QTRY_COMPARE_WITH_TIMEOUT(router() ? router()->currentLocation() : QString(), QStringLiteral("/map/mitte"), 8000);
        router()->push("/expenses/mitte");
        QTRY_VERIFY_WITH_TIMEOUT(state(), 8000);
        QCOMPARE(state()->branchId(), QStringLiteral("mitte"));

        // The gate: information and PIN panels only.
        QTRY_VERIFY(item("pinButton"));
        QTRY_VERIFY(!pageTransitionRunning(window()->contentItem())); // a page transition swallows taps
        QVERIFY(item("infoPanel"));
        QVERIFY(!item("expenseForm"));
        shot("expenses-gate-" + suffix);
        tap("pinButton");
        // If the form does not appear, the failure text is the message the app is showing at that
        // moment.
        QTRY_VERIFY2(item("expenseForm"), qPrintable(startup->services()->messages().message()));
        QVERIFY(!item("pinPanel"));
        QCOMPARE(item("verifiedName")->property("text").toString(), QStringLiteral("Mehmet Yilmaz"));
        QTRY_VERIFY(item("paymentButtons"));
        QVERIFY(!item("paymentHint")); // "Bar" is the default

        type("descriptionField", "Mineralwasser 24x0,5l");
        type("amountField", "12,50");
        type("supplierField", "Großmarkt Hansen");
        type("notesField", "Lieferung für die Bar");
        // Compared with the state, not with the fields, to show that the typing got through. The
        // amount stays text here, comma included; it is a number, 12.5, only in the request.
        QCOMPARE(state()->description(), QStringLiteral("Mineralwasser 24x0,5l"));
        QCOMPARE(state()->amount(), QStringLiteral("12,50"));
        QCOMPARE(state()->notes(), QStringLiteral("Lieferung für die Bar"));
        // The answer has to be queued before the picture is asked for.
        picker->answerNext(receiptPhoto());
        state()->takePicture();
        QTRY_VERIFY(item("photoPreview"));
        QQuickItem *image = item("receiptImage");
        QVERIFY(image);
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready: the data URL decodes
        QVERIFY(!item("photoButtons"));
        if (!shots.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!startup->services()->messages().showing(), 10000); // the toast fades
            // Typing has scrolled the form down. Its flickable is three parents up, and a contentY
            // of 0 shows the top again for the first picture.
            auto *flick = item("expenseForm")->parentItem()->parentItem()->parentItem();
            flick->setProperty("contentY", 0);
            shot("expenses-form-top-" + suffix);
            scrollTo(item("submitButton"));
            shot("expenses-form-photo-" + suffix);
        }

        tap("submitButton");
        QTRY_COMPARE(backend->requestsTo("/api/expenses/add").size(), 1);
        // A successful save closes the gate again, so the PIN panel returns in place of the form.
        QTRY_VERIFY(item("pinPanel"));
        QCOMPARE(startup->services()->messages().message(), QStringLiteral("Ausgabe erfolgreich erfasst"));
        const QJsonObject sent = backend->requestsTo("/api/expenses/add").at(0).jsonObject();
        QCOMPARE(sent.value("description").toString(), QStringLiteral("Mineralwasser 24x0,5l"));
        QCOMPARE(sent.value("amount").toDouble(), 12.5);
        QCOMPARE(sent.value("notes").toString(), QStringLiteral("Lieferung für die Bar"));

        // A fresh form after the gate opens again: empty fields, the hint for the payment method.
        tap("pinButton");
        QTRY_VERIFY(item("expenseForm"));
        // On the first opening a payment method was preselected and the hint was absent; after a
        // save none is, so the hint shows.
        QVERIFY(item("paymentHint"));
        QVERIFY(item("photoButtons"));
        for (const QString name : {"descriptionField", "amountField", "supplierField"}) {
            for (QQuickItem *candidate : item(name)->findChildren<QQuickItem *>()) {
                if (candidate->inherits("QQuickTextInput"))
                    QCOMPARE(candidate->property("text").toString(), QString());
            }
        }

        tap("backButton");
        QTRY_COMPARE(router()->currentLocation(), QStringLiteral("/map/mitte"));
        // The app goes before the backend, so its server is still there while it shuts down. The
        // warnings are checked last to include those raised during the teardown.
        startup.reset();
        backend.reset();
        QVERIFY2(qtWarnings.isEmpty(), qPrintable(qtWarnings.join('\n')));
    }
};

} // namespace tst_expenses_view

QTEST_MAIN(tst_expenses_view::TestExpensesView)
#include "tst_expenses_view.moc"
