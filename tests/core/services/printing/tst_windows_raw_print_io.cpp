/*
 * Runs printWindowsRaw against a fake table of spooler calls and checks the order of the calls,
 * the data handed over, the result and the log line. Winspool::table returns lambdas that write
 * into the Winspool they came from, so a test sets failAt and accepted first, prints, then reads
 * the recorded fields. A separate test covers the overload without a table on systems other than
 * Windows.
 */
#include "core/services/printing/windows_raw_print_io.h"
#include "core/utils/log.h"

#include <QTest>

namespace tst_windows_raw_print_io {

namespace {

// A stand-in winspool: each call is recorded; `failAt` names the call that returns 0.
struct Winspool {
    QString failAt;
    quint32 accepted = std::numeric_limits<quint32>::max(); // bytes WritePrinter reports as written
    QStringList calls;
    QString printerName;
    QString documentName;
    QString dataType;
    bool outputFileIsNull = false;
    QByteArray written;
    // Its address serves as the printer handle; the value is not read.
    int handle = 42;
    void *handleSeen = nullptr;

    static QString text(const char16_t *utf16) { return utf16 ? QString::fromUtf16(utf16) : QString(); }

    // The lambdas capture this, so the Winspool must outlive the table and stay where it is.
    WinspoolCalls table() {
        WinspoolCalls t;
        t.openPrinter = [this](const char16_t *name, void **h) {
            calls << "open";
            printerName = text(name);
            *h = &handle;
            return failAt == "open" ? 0 : 1;
        };
        t.startDocument = [this](void *h, const SpoolerDocument *document) -> quint32 {
            calls << "startDoc";
            handleSeen = h;
            // The texts are copied during the call, because the record's pointers need not be
            // valid after it.
            documentName = text(document->documentName);
            dataType = text(document->dataType);
            outputFileIsNull = document->outputFile == nullptr;
            return failAt == "startDoc" ? 0 : 12;
        };
        t.writePrinter = [this](void *, const void *data, quint32 length, quint32 *count) {
            calls << "write";
            written = QByteArray(static_cast<const char *>(data), length);
            *count = qMin(length, accepted);
            return failAt == "write" ? 0 : 1;
        };
        t.endDocument = [this](void *) { calls << "endDoc"; return 1; };
        t.closePrinter = [this](void *) { calls << "close"; return 1; };
        t.lastError = [] { return quint32(1801); };
        return t;
    }
};

} // namespace

class TestWindowsRawPrintIo : public QObject {
    Q_OBJECT
private slots:
    void callSequence_data() {
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<quint32>("accepted");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("logLine");

        const quint32 all = std::numeric_limits<quint32>::max();
        QTest::newRow("all bytes taken") << "" << all << true << QStringList{"open", "startDoc", "write", "endDoc", "close"}
                                         << "[UsbPrinter] Native RAW written bytes: 5/5";
        QTest::newRow("short write") << "" << quint32(3) << false
                                     << QStringList{"open", "startDoc", "write", "endDoc", "close"}
                                     << "[UsbPrinter] Native RAW written bytes: 3/5";
        // A handle was stored but open returned 0, so there is nothing to close.
        QTest::newRow("open fails") << "open" << all << false << QStringList{"open"}
                                    << "[UsbPrinter] ❌ OpenPrinterW failed: 1801";
        // The printer was opened, so it is closed; no document began, so endDoc must not appear.
        QTest::newRow("start fails") << "startDoc" << all << false << QStringList{"open", "startDoc", "close"}
                                     << "[UsbPrinter] ❌ StartDocPrinterW failed: 1801";
        // Here the document had begun, so both endDoc and close must follow the failed write.
        QTest::newRow("write fails") << "write" << all << false
                                     << QStringList{"open", "startDoc", "write", "endDoc", "close"}
                                     << "[UsbPrinter] ❌ WritePrinter failed: 1801";
    }

    void callSequence() {
        QFETCH(QString, failAt);
        QFETCH(quint32, accepted);
        QFETCH(bool, result);
        QFETCH(QStringList, calls);
        QFETCH(QString, logLine);

        Winspool spooler;
        spooler.failAt = failAt;
        spooler.accepted = accepted;
        LogCapture log;
        // \x1b ends at the @, which is no hex digit, so this is 5 bytes: the escape byte, @, a, b
        // and c. They are the 5 in the expected 5/5 and 3/5.
        QCOMPARE(printWindowsRaw(spooler.table(), QStringLiteral("Theke"), QByteArray("\x1b@abc")), result);
        QCOMPARE(spooler.calls, calls);
        QVERIFY2(log.lines().contains(logLine), qPrintable(log.lines().join('\n')));
    }

    void documentRecordAndName() {
        Winspool spooler;
        const QString name = QStringLiteral("Küche \u2019Bon\u2019 \"1\"");
        // The length is given because a plain C string would end at the zero byte.
        const QByteArray bytes("\x1b@\x00\xd5", 4);
        QVERIFY(printWindowsRaw(spooler.table(), name, bytes));
        QCOMPARE(spooler.printerName, name);
        QCOMPARE(spooler.documentName, QStringLiteral("Kelvarion ESC/POS Receipt"));
        QCOMPARE(spooler.dataType, QStringLiteral("RAW"));
        QVERIFY(spooler.outputFileIsNull);
        // The pointer that open stored has to come back in startDoc.
        QCOMPARE(spooler.handleSeen, static_cast<void *>(&spooler.handle));
        QCOMPARE(spooler.written, bytes);
    }

    // On Windows the body is empty and the test passes without a check.
    void withoutWinspoolTheJobFails() {
#ifndef Q_OS_WIN
        LogCapture log;
        QVERIFY(!printWindowsRaw(QStringLiteral("Theke"), QByteArray("x")));
        QVERIFY(log.lines().first().startsWith("[UsbPrinter] ❌ Native RAW print error: "));
#endif
    }
};

} // namespace tst_windows_raw_print_io

QTEST_GUILESS_MAIN(tst_windows_raw_print_io::TestWindowsRawPrintIo)
#include "tst_windows_raw_print_io.moc"
