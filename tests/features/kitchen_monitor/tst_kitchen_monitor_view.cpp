// The monitor screen as staff see it: built from the route's page with the app's services, it
// lists the demo backend's sent carts as cards without a single QML warning, and its buttons
// reach the state. A card with more lines than it has room for says how many are out of sight
// and brings them into view. With KPOS_SHOTS_DIR set it saves the screen with such a card.
#include "qt_warnings.h"
#include "visible_items.h"
#include "features/kitchen_monitor/kitchen_monitor_screen_state.h"
#include "recording_sound_player.h"
#include "screen_view.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

namespace tst_kitchen_monitor_view {

namespace {
QStringList &warnings = collectedQtWarnings();

QRectF sceneRect(QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// Tisch 2's cart with twelve lines to make: eight for the kitchen (four with sides, notes or
// modifiers, one note of two lines), four for the bar; the Pils last.
QJsonArray twelveLines() {
    const auto line = [](const QString &id, const QString &name, int quantity, int tax) {
        return QJsonObject{{"productId", id}, {"productName", name}, {"quantity", quantity}, {"price", 5.0},
                           {"tax", tax}, {"printedQuantity", quantity}};
    };
    QJsonObject schnitzel = line("p-schnitzel", "Wiener Schnitzel vom Kalb", 2, 10);
    schnitzel.insert("sides", QJsonArray{QJsonObject{{"id", "side-bratkartoffeln"}, {"name", "Bratkartoffeln"},
                                                     {"price", 3.9}}});
    QJsonObject salad = line("p-salat", "Gemischter Salat", 1, 10);
    salad.insert("notes", "Dressing extra, ohne Zwiebeln bitte, Kernöl separat dazu");
    QJsonObject kasnudeln = line("p-knoedel", "Kaspressknödel", 1, 10);
    kasnudeln.insert("modifiers", QJsonArray{QJsonObject{{"id", "m-1"}, {"name", "Röstzwiebeln"}, {"price", 0},
                                                         {"type", "removal"}}});
    QJsonObject schmarrn = line("p-kaiserschmarrn", "Kaiserschmarrn", 1, 10);
    schmarrn.insert("notes", "Staubzucker extra");
    return {schnitzel, line("p-gulasch", "Rindsgulasch", 1, 10), salad, line("p-suppe", "Frittatensuppe", 2, 10),
            kasnudeln, line("p-strudel", "Apfelstrudel", 3, 10),
            schmarrn, line("p-tagesgericht", "Tagesgericht", 2, 10),
            line("p-wasser", "Mineralwasser 0,75 l", 1, 20), line("p-spritzer", "Weißer Spritzer", 2, 20),
            line("p-cola", "Cola 0,33 l", 1, 20), line("p-pils", "Pils vom Fass 0,5 l", 2, 20)};
}

// The card whose headline starts with the seat's name.
QQuickItem *cardOf(QQuickItem *root, const QString &seatName) {
    for (QQuickItem *headline : visibleItems(root, "cardHeadline")) {
        if (!headline->property("text").toString().startsWith(seatName))
            continue;
        for (QQuickItem *item = headline; item; item = item->parentItem()) {
            if (item->property("outOfSight").isValid())
                return item;
        }
    }
    return nullptr;
}

// How many of the card's lines reach below its visible body.
int linesBelow(QQuickItem *card) {
    const qreal bottom = sceneRect(visibleItem(card, "cardBody")).bottom() + 0.5;
    int below = 0;
    for (QQuickItem *line : visibleItems(card, "monitorLine")) {
        if (sceneRect(line).bottom() > bottom)
            ++below;
    }
    return below;
}

// The product names of the card's lines that are wholly inside its visible body.
QStringList linesInSight(QQuickItem *card) {
    QQuickItem *body = visibleItem(card, "cardBody");
    const QRectF window = sceneRect(body).adjusted(-0.5, -0.5, 0.5, 0.5);
    QStringList names;
    for (QQuickItem *line : visibleItems(card, "monitorLine")) {
        QVariant data = line->property("modelData");
        if (data.metaType() == QMetaType::fromType<QJSValue>())
            data = data.value<QJSValue>().toVariant();
        if (window.contains(sceneRect(line)))
            names.append(data.toMap().value("productName").toString());
    }
    return names;
}
} // namespace

class TestKitchenMonitorView : public QObject {
    Q_OBJECT
    // The monitor of "mitte" in a window of that size.
    static std::unique_ptr<ScreenView> open(TestEnv &env, QSize size = {1280, 800}, bool partsOverFrames = false) {
        return std::make_unique<ScreenView>(
            env.services(), ScreenView::Setup{.view = "features/kitchen_monitor/KitchenMonitorScreen.qml",
                                              .location = "/monitor/mitte",
                                              .size = size,
                                              .partsOverFrames = partsOverFrames});
    }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
    }
    void cleanupTestCase() { removeQtWarningCollector(); }

    void showsTheDemoCardsAndLeadsBackToTheMap() {
        warnings.clear();
        TestEnv env;
        auto sounds = std::make_shared<RecordingSoundPlayer::Log>();
        env.services().setSoundPlayerFactory([sounds] { return std::make_unique<RecordingSoundPlayer>(sounds); });
        // The orders have waited from 19 minutes to over two hours, as in a service.
        env.clock().set(QDateTime::fromString("2026-12-14T20:00:00.000Z", Qt::ISODateWithMs));
        const std::unique_ptr<ScreenView> view = open(env);
        QQuickItem *screen = view->root();
        auto *state = view->state<KitchenMonitorScreenState>("monitorState");
        QVERIFY(state);
        QTRY_COMPARE(state->cards().size(), 5);
        // Oldest first: Tisch 2, Tisch 14, Tisch 10, Stammtisch, Tisch 11 (Theke is not sent yet).
        QTRY_COMPARE(visibleTexts(screen, "cardHeadline"),
                     QStringList({"Tisch 2 • Gastraum", "Tisch 14 • Terrasse", "Tisch 10 • Terrasse",
                                  "Stammtisch • Gastraum", "Tisch 11 • Terrasse"}));
        // Seat and section are read whole beside the time badge, not cut.
        for (QQuickItem *headline : visibleItems(screen, "cardHeadline"))
            QTRY_VERIFY2(!headline->property("truncated").toBool(),
                         qPrintable(QStringLiteral("%1: %2 wide, %3 px; %4")
                                        .arg(headline->property("text").toString())
                                        .arg(headline->width())
                                        .arg(headline->property("fontInfo").value<QJSValue>().property("pixelSize").toInt())
                                        .arg(visibleTexts(screen, "cardElapsed").join(","))));
        QCOMPARE(visibleTexts(screen, "queueLabel"), QStringList({"Warteschlange: 5"}));
        QCOMPARE(state->barCount(), 5);
        QCOMPARE(state->kitchenCount(), 5);

        QMetaObject::invokeMethod(screen->findChild<QObject *>("filterBar"), "clicked");
        QTRY_COMPARE(state->filterName(), QStringLiteral("bar"));

        QMetaObject::invokeMethod(screen->findChild<QObject *>("backButton"), "clicked");
        QCOMPARE(view->router().currentLocation(), QStringLiteral("/map/mitte"));
        QVERIFY(!state->refreshTimerActive());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // The first cards are made over the frames after the page's first one, as in the app, and
    // shown together once whole: never some of them, never the empty state meanwhile. "Erledigt"
    // tapped as soon as the cards show completes its card.
    void firstCardsShowTogetherOnceMade() {
        warnings.clear();
        TestEnv env;
        auto sounds = std::make_shared<RecordingSoundPlayer::Log>();
        env.services().setSoundPlayerFactory([sounds] { return std::make_unique<RecordingSoundPlayer>(sounds); });
        env.clock().set(QDateTime::fromString("2026-12-14T20:00:00.000Z", Qt::ISODateWithMs));
        const std::unique_ptr<ScreenView> view = open(env, {1280, 800}, true);
        QQuickItem *screen = view->root();
        auto *state = view->state<KitchenMonitorScreenState>("monitorState");
        QVERIFY(state);
        bool knownBeforeShown = false;
        QElapsedTimer waited;
        waited.start();
        qsizetype shown = 0;
        while ((shown = visibleItems(screen, "cardHeadline").size()) < 5 && waited.elapsed() < 10000) {
            QVERIFY2(shown == 0, qPrintable(QStringLiteral("%1 of 5 cards shown").arg(shown)));
            QVERIFY(!showsText(screen, QStringLiteral("Alle Bestellungen abgearbeitet!")));
            QVERIFY(!visibleItem(screen, "doneButton"));
            knownBeforeShown = knownBeforeShown || state->cards().size() == 5;
            QTest::qWait(1);
        }
        QCOMPARE(shown, 5);
        QVERIFY(knownBeforeShown);
        QCOMPARE(visibleItems(screen, "doneButton").size(), 5);
        tapVisible(screen, "doneButton");
        QTRY_COMPARE(state->cards().size(), 4);
        QVERIFY(!showsText(screen, QStringLiteral("Alle Bestellungen abgearbeitet!")));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // Twelve lines in one card: each line is in sight, or the cue below the lines counts the
    // order lines not wholly in sight below ("+ 3 weitere"; sides, modifiers and notes are part
    // of their line) and a tap turns a whole body: every line then in sight is one not wholly
    // seen before, until the last page; then it counts those above ("+ 5 weitere oben").
    void everyLineSeenOrCued_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("minutePasses"); // the waiting times move on between the taps
        QTest::newRow("1280x800") << QSize(1280, 800) << false;
        QTest::newRow("1024x768") << QSize(1024, 768) << false;
        QTest::newRow("1280x800, a minute between taps") << QSize(1280, 800) << true;
    }
    void everyLineSeenOrCued() {
        QFETCH(QSize, size);
        QFETCH(bool, minutePasses);
        warnings.clear();
        TestEnv env;
        QJsonArray carts = env.backend().state().value("carts").toArray();
        for (qsizetype i = 0; i < carts.size(); ++i) {
            QJsonObject cart = carts.at(i).toObject();
            if (cart.value("id") == "cart-1001") {
                QJsonArray items = twelveLines();
                for (qsizetype j = 0; j < items.size(); ++j) {
                    QJsonObject line = items.at(j).toObject();
                    line.insert("acceptedQuantity", 0);
                    items.replace(j, line);
                }
                cart.insert("items", items);
                carts.replace(i, cart);
            }
        }
        env.backend().state().insert("carts", carts);
        env.clock().set(QDateTime::fromString("2026-12-14T20:00:00.000Z", Qt::ISODateWithMs));
        const std::unique_ptr<ScreenView> view = open(env, size);
        auto *monitor = view->state<KitchenMonitorScreenState>("monitorState");
        QVERIFY(monitor);
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = cardOf(view->root(), "Tisch 2")) != nullptr);
        QTRY_COMPARE(visibleItems(card, "monitorLine").size(), 12);
        QTRY_VERIFY(visibleItem(card, "cardBody")->height() > 0);

        const QStringList all{"Wiener Schnitzel vom Kalb", "Rindsgulasch", "Gemischter Salat", "Frittatensuppe",
                              "Kaspressknödel", "Apfelstrudel", "Kaiserschmarrn", "Tagesgericht",
                              "Mineralwasser 0,75 l", "Weißer Spritzer", "Cola 0,33 l", "Pils vom Fass 0,5 l"};
        QSet<QString> seen;
        for (int tap = 0; tap <= 12; ++tap) {
            const QStringList inSight = linesInSight(card);
            QVERIFY(!inSight.isEmpty());
            for (const QString &name : inSight)
                seen.insert(name);
            QQuickItem *cue = visibleItem(card, "moreLinesCue");
            if (inSight.size() == 12) {
                QVERIFY(!cue);
                break;
            }
            QVERIFY2(cue, qPrintable(QStringLiteral("%1 of 12 lines in sight, no cue").arg(inSight.size())));
            QVERIFY(!sceneRect(cue).intersects(sceneRect(visibleItem(card, "cardBody"))));
            const int below = linesBelow(card);
            const QString text = cue->property("text").toString();
            if (below == 0) {
                QCOMPARE(text, QStringLiteral("+ %1 weitere oben").arg(12 - inSight.size()));
                break; // every line below has come up
            }
            QCOMPARE(text, QStringLiteral("+ %1 weitere").arg(below));
            if (tap == 0)
                view->shot(QStringLiteral("monitor-12-lines-%1x%2").arg(size.width()).arg(size.height()));
            if (minutePasses && tap > 0) {
                // A refresh in which only the waiting times changed keeps the card where it is.
                const QString elapsed = visibleValue(card, "cardElapsed");
                env.clock().advanceSeconds(60);
                monitor->refreshNow();
                QTRY_VERIFY(visibleValue(card, "cardElapsed") != elapsed);
                QTest::qWait(100);
                QCOMPARE(linesInSight(card), inSight);
            }
            tapVisible(card, "moreLinesCue");
            QTRY_VERIFY(!card->property("scrolling").toBool() && linesInSight(card) != inSight);
            if (linesBelow(card) > 0) {
                for (const QString &name : linesInSight(card))
                    QVERIFY2(!inSight.contains(name), qPrintable(name + " was in sight before the tap"));
            }
        }
        QCOMPARE(QStringList(seen.begin(), seen.end()).size(), all.size());
        for (const QString &name : all)
            QVERIFY2(seen.contains(name), qPrintable(name + " never in sight"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

} // namespace tst_kitchen_monitor_view

QTEST_MAIN(tst_kitchen_monitor_view::TestKitchenMonitorView)
#include "tst_kitchen_monitor_view.moc"
