#include "core/error/debouncer.h"
#include "core/error/message_center.h"
#include "core/error/message_geometry.h"
#include "core/error/snack_text.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(ToastType)

namespace tst_messages {

using namespace std::chrono_literals;


class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void toastGeometry_data() {
        QTest::addColumn<qreal>("screenWidth");
        QTest::addColumn<qreal>("left");
        QTest::addColumn<qreal>("width");
        QTest::newRow("phone 392") << 392.0 << 16.0 << 360.0;
        QTest::newRow("narrow 320") << 320.0 << 16.0 << 288.0;
        QTest::newRow("just wider 393") << 393.0 << 17.0 << 360.0;
        QTest::newRow("tablet 1024") << 1024.0 << 648.0 << 360.0;
        QTest::newRow("desktop 1280") << 1280.0 << 904.0 << 360.0;
    }
    void toastGeometry() {
        QFETCH(qreal, screenWidth);
        const MessageMargins margins = messageMargins(screenWidth);
        QTEST(margins.left, "left");
        QTEST(screenWidth - margins.left - margins.right, "width");
        QCOMPARE(margins.right, 16.0);
        QCOMPARE(margins.bottom, 16.0);
    }

    void typeFromColor_data() {
        QTest::addColumn<std::optional<QColor>>("color");
        QTest::addColumn<ToastType>("type");
        QTest::newRow("none") << std::optional<QColor>() << ToastType::Info;
        QTest::newRow("#D32F2F") << std::optional(QColor(0xD32F2F)) << ToastType::Error;
        QTest::newRow("#F44336") << std::optional(QColor(0xF44336)) << ToastType::Error;
        QTest::newRow("#FF9800") << std::optional(QColor(0xFF9800)) << ToastType::Warning;
        QTest::newRow("#F57C00") << std::optional(QColor(0xF57C00)) << ToastType::Warning;
        QTest::newRow("#4CAF50") << std::optional(QColor(0x4CAF50)) << ToastType::Success;
        QTest::newRow("#388E3C") << std::optional(QColor(0x388E3C)) << ToastType::Success;
        QTest::newRow("blue") << std::optional(QColor(0x2196F3)) << ToastType::Info;
        QTest::newRow("red, half transparent") << std::optional(QColor(0xD3, 0x2F, 0x2F, 128)) << ToastType::Info;
    }
    void typeFromColor() {
        QFETCH(std::optional<QColor>, color);
        QTEST(Toasts::_typeFromColor(color), "type");
    }

    void preparedSnackBarBecomesToast() {
        MessageCenter messages;
        SnackBar red;
        red.text = QStringLiteral("Drucker nicht erreichbar");
        red.backgroundColor = QColor(0xD32F2F);
        red.duration = 3000ms;
        red.action = SnackBarAction{QStringLiteral("Erneut"), [] {}};
        showAppToastFromSnackBar(messages, red);
        QVERIFY(messages.isToast());
        QCOMPARE(messages.icon(), QStringLiteral("error_outline"));
        QCOMPARE(messages.background(), QColor(0xD32F2F));
        QCOMPARE(messages.message(), red.text);
        QCOMPARE(messages.current()->duration, std::optional(3000ms));
        QVERIFY(messages.actionLabel().isEmpty()); // a toast has no action

        SnackBar blue;
        blue.text = QStringLiteral("Hinweis");
        blue.backgroundColor = QColor(Qt::blue);
        showAppToastFromSnackBar(messages, blue);
        QCOMPARE(messages.icon(), QStringLiteral("info_outline"));
        QCOMPARE(messages.background(), QColor(0, 0, 0, 0xDD));

        // A view of its own (a row of icon and text) is kept as the toast's content.
        QQmlEngine engine;
        QQmlComponent row(&engine);
        row.setData("import QtQuick\nRow { Text { text: \"★\" } Text { text: \"Gespeichert\" } }", QUrl());
        SnackBar custom;
        custom.content = &row;
        custom.backgroundColor = QColor(0x388E3C);
        showAppToastFromSnackBar(messages, custom);
        QCOMPARE(messages.customContent(), &row);
        QCOMPARE(messages.icon(), QStringLiteral("check_circle"));
    }

    // One area: snack bars queue; a snack bar with an action stays until it is used, also
    // across a toast.
    void toastReplacesEverything() {
        MessageCenter messages;
        int pressed = 0;
        SnackBar notice;
        notice.text = QStringLiteral("QR-Bestellung an Tisch 4");
        notice.action = SnackBarAction{QStringLiteral("Anzeigen"), [&] { ++pressed; }};
        messages.showSnackBar(notice);
        QVERIFY(!messages.autoCloseRunning());
        messages.showErrorSnackBar(ErrorInfo{"Fehler", "x", "error_outline", QColor(0xF44336), true});
        QCOMPARE(messages.waiting(), 1);
        messages.pressAction();
        QCOMPARE(pressed, 1);
        QCOMPARE(messages.title(), QStringLiteral("Fehler"));

        // A toast drops what closes by itself; what stays until used waits behind it.
        messages.showSnackBar(notice);
        showSnackBarText(messages, QStringLiteral("Gleich weg"));
        showAppToast(messages, QStringLiteral("Bestellung gesendet"), ToastType::Success);
        QVERIFY(messages.isToast());
        QCOMPARE(messages.waiting(), 1);
        QCOMPARE(messages.current()->duration, std::optional(2000ms));
        QCOMPARE(messages.background(), QColor(0x388E3C));
        messages.dismiss(); // the toast's time is up
        QCOMPARE(messages.message(), QStringLiteral("QR-Bestellung an Tisch 4"));
        messages.pressAction();
        QCOMPARE(pressed, 2);
        QVERIFY(!messages.showing());
    }

    // An urgent snack bar goes before a notice that waits for its action; the notice comes back
    // after it, with its action. A toast shown meanwhile is dropped.
    void urgentSnackBarGoesFirst() {
        MessageCenter messages;
        int pressed = 0;
        SnackBar notice;
        notice.text = QStringLiteral("QR-Bestellung an Tisch 4");
        notice.action = SnackBarAction{QStringLiteral("Anzeigen"), [&] { ++pressed; }};
        messages.showSnackBar(notice);
        SnackBar later;
        later.text = QStringLiteral("Später");
        messages.showSnackBar(later);
        SnackBar urgent;
        urgent.text = QStringLiteral("Eventuell gebucht");
        urgent.action = SnackBarAction{QStringLiteral("OK"), {}};
        messages.showSnackBarFirst(urgent);
        QCOMPARE(messages.message(), QStringLiteral("Eventuell gebucht"));
        QCOMPARE(messages.waiting(), 2);
        messages.pressAction();
        QCOMPARE(messages.message(), QStringLiteral("QR-Bestellung an Tisch 4"));
        messages.pressAction();
        QCOMPARE(pressed, 1);
        QCOMPARE(messages.message(), QStringLiteral("Später"));
        QVERIFY(messages.autoCloseRunning());

        showAppToast(messages, QStringLiteral("Bestellung gesendet"), ToastType::Success);
        messages.showSnackBarFirst(urgent);
        QCOMPARE(messages.waiting(), 0);
        QVERIFY(!messages.autoCloseRunning());
    }

    void toastClosesAfterItsDuration() {
        MessageCenter messages;
        QSignalSpy spy(&messages, &MessageCenter::currentChanged);
        messages.showToast(QStringLiteral("Kurz"), ToastType::Info, 30ms);
        QVERIFY(messages.showing());
        QTRY_VERIFY_WITH_TIMEOUT(!messages.showing(), 1000);
        QCOMPARE(spy.count(), 2);
    }

    void debouncerRunsOnlyTheLastAction() {
        Debouncer debouncer(40ms);
        QStringList performed;
        debouncer.run([&] { performed << "a"; });
        debouncer.run([&] { performed << "b"; });
        debouncer.run([&] { performed << "c"; });
        QVERIFY(performed.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(performed, QStringList{"c"}, 1000);
        QTest::qWait(80);
        QCOMPARE(performed, QStringList{"c"});

        debouncer.run([&] { performed << "d"; });
        debouncer.dispose();
        QTest::qWait(80);
        QCOMPARE(performed, QStringList{"c"});
    }
};

} // namespace tst_messages

QTEST_MAIN(tst_messages::TestMessages)
#include "tst_messages.moc"
