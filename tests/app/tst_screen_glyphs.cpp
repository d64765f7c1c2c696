// Every symbol the app writes into its texts ("📝 " before a note, "✅ Test-Druck erfolgreich",
// "⚠️ Kein Drucker konfiguriert", "⌫" on the keypad, ...) has a glyph in some font of this till,
// so staff never see a missing-glyph box. The symbols are collected from the sources, so a new
// one is checked as soon as it is written; a till set up from scripts/packages.txt has the
// emoji font they fall back to.
#include "core/app_services.h"
#include "core/error/message_center.h"
#include "core/routing/app_router.h"
#include "core/services/printer_preference_keys.h"
#include "demo_routes.h"
#include "fake_printer.h"
#include "features/orders/orders_screen_state.h"
#include "features/settings/unified_settings_screen_state.h"
#include "screenshot_app.h"

#include <QDirIterator>
#include <QJsonObject>
#include <QQuickWindow>
#include <QFile>
#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QSet>
#include <QTest>
#include <QTextLayout>

namespace tst_screen_glyphs {

namespace {

// Arrows, technical and other symbols, dingbats and emoji; not the private-use area (the icon
// font's ligatures never reach it) and not the joiners and variation selectors.
bool isSymbol(char32_t c) {
    return (c >= 0x2190 && c < 0x2C00) || (c >= 0x1F000 && c < 0x1FB00);
}

QSet<char32_t> symbolsOfTheSources() {
    QSet<char32_t> symbols;
    const QString root = qEnvironmentVariable("KPOS_SOURCE_DIR") + QStringLiteral("/src");
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (char32_t c : QString::fromUtf8(file.readAll()).toUcs4()) {
            if (isSymbol(c))
                symbols.insert(c);
        }
    }
    return symbols;
}

// Whether every glyph of `text` is found, in the app's font or a font Qt falls back to.
bool hasGlyphs(const QString &text, const QFont &font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0)
                return false;
        }
    }
    return true;
}

} // namespace

class TestScreenGlyphs : public QObject {
    Q_OBJECT
private slots:
    void everySymbolHasAGlyph() {
        const QSet<char32_t> symbols = symbolsOfTheSources();
        QVERIFY2(symbols.contains(U'\U0001F4DD') && symbols.contains(U'\u2705'), "the sources were not found");
        QStringList missing;
        for (char32_t symbol : symbols) {
            const QString text = QString::fromUcs4(&symbol, 1);
            if (!hasGlyphs(text, QGuiApplication::font()))
                missing.append(text + QStringLiteral(" U+") + QString::number(uint(symbol), 16).toUpper());
        }
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no glyph for: ") + missing.join(QStringLiteral(", "))));
    }

    // With KPOS_SHOTS_DIR set (run under Xvfb with QT_QPA_PLATFORM=xcb): the order detail with a
    // note ("📝 ") and the toast of a test print ("✅ Test-Druck erfolgreich (Lokal)"), to look at.
    void screenshots() {
        const QString shots = ScreenshotApp::shotsFolder();
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
        FakePrinter printer;
        const quint16 port = printer.start();
        QVERIFY(port != 0);
        ScreenshotApp app;
        anchorDemoDates(app.backend(), QDate::currentDate());
        KPOS_VERIFY_DONE(app.start(QSize(1280, 800), false,
                                   QJsonObject{{PrinterPreferenceKeys::printerIp, "127.0.0.1"},
                                               {PrinterPreferenceKeys::printerPort, int(port)}}));
        KPOS_VERIFY_DONE(app.enterMapWithSession());

        app.router()->go(QStringLiteral("/orders/mitte"));
        OrdersScreenState *orders = nullptr;
        QTRY_VERIFY((orders = app.window()->findChild<OrdersScreenState *>("ordersState")) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(orders->shownOrders() && !orders->shownOrders()->isEmpty(), 10000);
        int withNote = -1;
        for (int i = 0; i < orders->shownOrders()->size() && withNote < 0; ++i) {
            for (const OrderItem &item : orders->shownOrders()->at(i).items) {
                if (item.notes && !item.notes->isEmpty())
                    withNote = i;
            }
        }
        QVERIFY(withNote >= 0);
        orders->selectOrder(withNote);
        KPOS_VERIFY_DONE(app.save(shots, QStringLiteral("glyphs-order-detail")));

        app.router()->push(QStringLiteral("/settings"));
        UnifiedSettingsScreenState *settings = nullptr;
        QTRY_VERIFY((settings = app.window()->findChild<UnifiedSettingsScreenState *>("settingsState")) != nullptr);
        QTRY_COMPARE(settings->property("ipText").toString(), QStringLiteral("127.0.0.1"));
        settings->testPrinter();
        QTRY_VERIFY_WITH_TIMEOUT(app.services().messages().message().startsWith(QStringLiteral("✅ Test-Druck erfolgreich")), 10000);
        KPOS_VERIFY_DONE(app.save(shots, QStringLiteral("glyphs-test-print-toast")));
    }
};

} // namespace tst_screen_glyphs

QTEST_MAIN(tst_screen_glyphs::TestScreenGlyphs)
#include "tst_screen_glyphs.moc"
