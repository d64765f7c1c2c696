// Names from the backend lose every bidirectional control before they are shown, and nothing else:
// letters of right-to-left scripts stay as they are.
#include "core/utils/bidi_text.h"

#include <QTest>

namespace tst_bidi_text {

// Each row pairs a text with what must be left of it after withoutBidiControls().
class TestBidiText : public QObject {
    Q_OBJECT

private slots:
    void controlsAreRemoved_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // One row for each of the twelve controls, named by its code point, so a failure tells
        // which one slipped through.
        for (const char16_t control : {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069,
                                       0x200E, 0x200F, 0x061C}) {
            const QString name = QStringLiteral("Pils") + QChar(control) + QStringLiteral(" 0,5");
            QTest::addRow("U+%04X", unsigned(control)) << name << QStringLiteral("Pils 0,5");
        }
        // Removing the override leaves the letters in stored order: lecnats stays lecnats and is
        // not turned round.
        QTest::newRow("override around a word") << QString::fromUtf8("\u202Elecnats\u202C Bier")
                                                << QStringLiteral("lecnats Bier");
        QTest::newRow("plain") << QStringLiteral("Käsespätzle") << QStringLiteral("Käsespätzle");
        QTest::newRow("right-to-left letters") << QString::fromUtf8("\u0634\u0627\u064A") << QString::fromUtf8("\u0634\u0627\u064A");
        // U+200D, U+2029 and U+206A lie directly beside removed code points (U+200E, U+202A,
        // U+2069), so a range that is one too wide fails here.
        QTest::newRow("neighbours stay") << QString::fromUtf8("a\u200Db\u2029c\u206Ad")
                                         << QString::fromUtf8("a\u200Db\u2029c\u206Ad");
        QTest::newRow("empty") << QString() << QString();
    }
    void controlsAreRemoved() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(withoutBidiControls(text), shown);
    }
};

} // namespace tst_bidi_text

QTEST_GUILESS_MAIN(tst_bidi_text::TestBidiText)
#include "tst_bidi_text.moc"
