/*
 * Checks the framing layer byte by byte: fixed byte strings are decoded, frames around the length
 * limits are encoded, built messages are compared with literal hex, and one stream is fed to the
 * receive buffer at every read size. A slot ending in _data fills the table against which Qt Test
 * runs the slot of the same name, once per row. The tests share nothing but the small hex and
 * frame helpers, so they can run in any order.
 */
#include "core/services/payment/payment_request.h"
#include "core/services/payment/zvt/zvt_bcd.h"
#include "core/services/payment/zvt/zvt_commands.h"
#include "core/services/payment/zvt/zvt_error.h"
#include "core/services/payment/zvt/zvt_frame.h"
#include "core/services/payment/zvt/zvt_receive_buffer.h"

#include <QTest>

namespace tst_zvt_frames {

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
// Gives upper case with single spaces, so expected strings compared with it must be written that
// way. The decoding rows compare with commandText() instead, which gives lower case ("06 0f").
QString hexOf(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

// A mixed stream as a terminal sends it during a sale: the short and the long length form, a
// frame whose short length arrives in the long form, and a frame of 300 data bytes.
QList<ZvtFrame> mixedFrames() {
    return {ZvtFrame{0x80, 0x00, {}},
            ZvtFrame{0x04, 0xFF, hex("01 0A")},
            ZvtFrame{0x06, 0xD1, QByteArray(300, 'x')},
            ZvtFrame{0x06, 0xD1, QByteArray(254, 'y')},
            ZvtFrame{0x84, 0x05, {}},
            ZvtFrame{0x06, 0x0F, hex("27 00")}};
}

QByteArray encodeAll(const QList<ZvtFrame> &frames) {
    QByteArray bytes;
    for (const ZvtFrame &frame : frames)
        bytes += frame.encode();
    return bytes;
}

} // namespace

class TestZvtFrames : public QObject {
    Q_OBJECT
private slots:
    void decoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("data");
        // The size counts the header too: three bytes plus data in the short form, five plus data
        // in the long one.
        QTest::addColumn<int>("size");
        QTest::newRow("acknowledgement") << hex("80 00 00") << true << "80 00" << QByteArray() << 3;
        QTest::newRow("class and instruction only") << hex("06 0F") << false << "" << QByteArray() << 0;
        QTest::newRow("two of five data bytes") << hex("06 0F 05 01 02") << false << "" << QByteArray() << 0;
        QTest::newRow("five of five data bytes") << hex("06 0F 05 01 02 03 04 05") << true << "06 0f"
                                                 << hex("01 02 03 04 05") << 8;
        // FF in the length position says that two length bytes follow, low byte first: 02 00 is 2,
        // so the frame takes 5 + 2 = 7 bytes.
        QTest::newRow("long form") << hex("06 0F FF 02 00 AA BB") << true << "06 0f" << hex("AA BB") << 7;
        QTest::newRow("long form, length incomplete") << hex("06 0F FF 02") << false << "" << QByteArray() << 0;
        QTest::newRow("long form, data incomplete") << hex("06 0F FF 02 00 AA") << false << "" << QByteArray() << 0;
        // Only the first frame counts: the size is 3 although six bytes are there, which tells a
        // caller how much to remove.
        QTest::newRow("bytes after the frame") << hex("80 00 00 06 0F 00") << true << "80 00" << QByteArray() << 3;
        QTest::newRow("empty") << QByteArray() << false << "" << QByteArray() << 0;
    }
    void decoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        const std::optional<ZvtFrame> frame = ZvtFrame::tryDecode(bytes);
        QCOMPARE(frame.has_value(), whole);
        // Both functions must agree on when a frame is complete, since one gives the content and
        // the other the number of bytes to consume.
        QCOMPARE(ZvtFrame::wholeFrameSize(bytes).has_value(), whole);
        // An incomplete frame leaves the optional empty, and dereferencing it below would be
        // undefined.
        if (!whole)
            return;
        QFETCH(QString, command);
        QFETCH(QByteArray, data);
        QFETCH(int, size);
        QCOMPARE(frame->commandText(), command);
        QCOMPARE(frame->data, data);
        QCOMPARE(*ZvtFrame::wholeFrameSize(bytes), size);
    }

    void lengthForms_data() {
        QTest::addColumn<int>("dataLength");
        QTest::addColumn<QString>("header");
        QTest::newRow("0") << 0 << "06 D1 00";
        QTest::newRow("254") << 254 << "06 D1 FE";
        // A length of 255 cannot use the single byte, because FF there announces the long form. It
        // becomes FF FF 00, and 300 (0x012C) becomes FF 2C 01.
        QTest::newRow("255") << 255 << "06 D1 FF FF 00";
        QTest::newRow("300") << 300 << "06 D1 FF 2C 01";
        QTest::newRow("65535") << 65535 << "06 D1 FF FF FF";
    }
    void lengthForms() {
        QFETCH(int, dataLength);
        QFETCH(QString, header);
        const ZvtFrame frame{0x06, 0xD1, QByteArray(dataLength, '\x5A')};
        const QByteArray wire = frame.encode();
        const qsizetype headerSize = dataLength < 255 ? 3 : 5;
        QCOMPARE(hexOf(wire.left(headerSize)), header);
        QCOMPARE(wire.size(), headerSize + dataLength);
        QCOMPARE(ZvtFrame::tryDecode(wire), std::optional<ZvtFrame>(frame));
    }

    void dataBeyondTheLongFormIsRefused() {
        // 65536 is one more than two length bytes can hold. The extra parentheses keep the commas
        // inside the braces from splitting the macro's arguments.
        QVERIFY_THROWS_EXCEPTION(ZvtError, (ZvtFrame{0x06, 0xD1, QByteArray(65536, 'x')}.encode()));
    }

    void builtFrames_data() {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QString>("expected");
        QTest::newRow("acknowledgement") << Zvt::buildAck().encode() << "80 00 00";
        // 12.34 becomes 1234 cents, filled up to the twelve digits 000000001234 and packed two to
        // a byte. The length 0C covers all twelve data bytes; the five after the amount are the
        // same in each sale row.
        QTest::newRow("sale of 12.34 EUR")
            << Zvt::buildAuthorisationSale(PaymentRequest(12.34, "EUR", "o", "t").amountCents()).encode()
            << "06 01 0C 04 00 00 00 00 12 34 49 09 78 19 40";
        QTest::newRow("sale of 1.00 EUR") << Zvt::buildAuthorisationSale(100).encode()
                                          << "06 01 0C 04 00 00 00 00 01 00 49 09 78 19 40";
        QTest::newRow("sale of 0 cents") << Zvt::buildAuthorisationSale(0).encode()
                                         << "06 01 0C 04 00 00 00 00 00 00 49 09 78 19 40";
        QTest::newRow("largest sale") << Zvt::buildAuthorisationSale(zvtMaxAmountCents).encode()
                                      << "06 01 0C 04 99 99 99 99 99 99 49 09 78 19 40";
        QTest::newRow("registration") << Zvt::buildRegistration(QStringLiteral("123456")).encode()
                                      << "06 00 08 12 34 56 DE 00 09 78 00";
        // Short passwords are filled with zeros on the left, so "42" is packed as 00 00 42. Longer
        // ones keep their first six digits, as the next row shows.
        QTest::newRow("short password, padded") << Zvt::buildRegistration(QStringLiteral("42")).encode()
                                                << "06 00 08 00 00 42 DE 00 09 78 00";
        QTest::newRow("long password, first six") << Zvt::buildRegistration(QStringLiteral("1234567")).encode()
                                                  << "06 00 08 12 34 56 DE 00 09 78 00";
    }
    void builtFrames() {
        QFETCH(QByteArray, wire);
        QFETCH(QString, expected);
        QCOMPARE(hexOf(wire), expected);
    }

    void valuesThatCannotBePackedFail() {
        QVERIFY_THROWS_EXCEPTION(ZvtError, Zvt::buildRegistration(QStringLiteral("12a456")));
        QVERIFY_THROWS_EXCEPTION(ZvtError, Zvt::buildRegistration(QStringLiteral("12 456")));
        QVERIFY_THROWS_EXCEPTION(ZvtError, Zvt::buildAuthorisationSale(-1));
        // Thirteen digits would be cut to the first twelve: a tenth of the amount.
        QVERIFY_THROWS_EXCEPTION(ZvtError, Zvt::buildAuthorisationSale(zvtMaxAmountCents + 1));
        try {
            // The exception is caught by hand here because its text matters too. If the call
            // returns normally, QFAIL ends the test.
            Zvt::buildRegistration(QStringLiteral("98a765"));
            QFAIL("a non-digit must fail");
        } catch (const ZvtError &error) {
            QVERIFY(!error.message().contains(QStringLiteral("98a765"))); // the password stays out of every text
        }
    }

    void amountCents_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("19.995") << 19.995 << qint64(2000);
        // Rounding goes by the stored binary value: 1.005 is held as slightly less than that and
        // gives 100, while 12.345 is held as slightly more and gives 1235.
        QTest::newRow("1.005 (stored below the half)") << 1.005 << qint64(100);
        QTest::newRow("12.345") << 12.345 << qint64(1235);
        QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << qint64(30);
        QTest::newRow("12.34") << 12.34 << qint64(1234);
    }
    void amountCents() {
        QFETCH(double, amount);
        QFETCH(qint64, cents);
        QCOMPARE(PaymentRequest(amount, "EUR", "order-1", "Bestellung").amountCents(), cents);
    }

    // However the stream is cut into reads, the frames come out whole, in order, each once.
    void receiveBufferIsIndependentOfReadSizes() {
        const QList<ZvtFrame> frames = mixedFrames();
        QByteArray stream = encodeAll(frames);
        stream += hex("06 0F FF 02 00 AA BB"); // a short length in the long form
        const QList<ZvtFrame> expected = frames + QList<ZvtFrame>{ZvtFrame{0x06, 0x0F, hex("AA BB")}};
        // Runs from single bytes up to the whole stream in one read, so each header and each data
        // block is cut at every possible place.
        for (qsizetype chunk = 1; chunk <= stream.size(); ++chunk) {
            // A fresh buffer for each read size keeps leftovers of one round from hiding an error
            // in the next.
            ZvtReceiveBuffer buffer;
            QList<ZvtFrame> got;
            for (qsizetype at = 0; at < stream.size(); at += chunk) {
                // The last piece may be shorter than the others, and sliced() must not reach
                // beyond the end of the stream.
                buffer.append(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at)));
                got += buffer.takeFrames();
            }
            QCOMPARE(got, expected);
            QCOMPARE(buffer.pendingBytes(), 0);
        }
    }

    void receiveBufferKeepsAnIncompleteFrame() {
        ZvtReceiveBuffer buffer;
        // The first three bytes form a whole frame. The other five announce five data bytes but
        // bring only two, so they have to stay in the buffer.
        buffer.append(hex("80 00 00 06 0F 05 01 02"));
        QCOMPARE(buffer.takeFrames(), (QList<ZvtFrame>{Zvt::buildAck()}));
        QCOMPARE(buffer.pendingBytes(), 5);
        // Asking again without new bytes gives neither the finished frame a second time nor the
        // incomplete one.
        QVERIFY(buffer.takeFrames().isEmpty());
        // 03 04 05 complete the waiting frame, and 80 is the first byte of another, which leaves
        // one byte pending.
        buffer.append(hex("03 04 05 80"));
        QCOMPARE(buffer.takeFrames(), (QList<ZvtFrame>{ZvtFrame{0x06, 0x0F, hex("01 02 03 04 05")}}));
        QCOMPARE(buffer.pendingBytes(), 1);
        buffer.clear();
        QCOMPARE(buffer.pendingBytes(), 0);
    }
};

} // namespace tst_zvt_frames

// The tests need an event loop but no GUI. The moc output is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(tst_zvt_frames::TestZvtFrames)
#include "tst_zvt_frames.moc"
