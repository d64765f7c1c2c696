/*
 * Checks how HttpResponseReader turns raw bytes into a status code, headers, a body and a state,
 * with no network involved. A table pairs each reply with its expected result, and one test feeds
 * that reply to two readers, once in a single call and once a byte at a time, and tells both of
 * the close where the row asks for it. Both must match the same row, so the result cannot depend
 * on how the bytes were split. A further test looks at the parsed headers.
 */
#include "core/network/http_response_reader.h"

#include <QTest>

namespace tst_http_response_reader {

using State = HttpResponseReader::State;

class TestHttpResponseReader : public QObject {
    Q_OBJECT
private slots:
    // Each reply is fed whole and byte by byte: a reply split anywhere reads the same.
    void framings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("closed"); // the peer closes after the bytes
        // The state is held as int, and framings casts the reader's state the same way before
        // comparing.
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const auto complete = int(State::Complete);
        const auto incomplete = int(State::Incomplete);
        const auto malformed = int(State::Malformed);
        QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello") << false
                                << complete << 200 << QByteArray("hello");
        QTest::newRow("bytes after the reply are ignored")
            << QByteArray("HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nokEXTRA") << false << complete << 201
            << QByteArray("ok");
        // Chunk sizes are hexadecimal: 3 covers "hel" and A covers the ten bytes "lo, world!",
        // thirteen in all. Neither the extension after the semicolon nor the trailer after the 0
        // chunk may end up in the body.
        QTest::newRow("chunks with an extension and a trailer")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nhel\r\nA\r\nlo, world!\r\n"
                          "0\r\nX-Trailer: 1\r\n\r\n")
            << false << complete << 200 << QByteArray("hello, world!");
        // If the length of 99 counted, the reader would still be waiting for bytes here and the
        // state would be Incomplete.
        QTest::newRow("chunked wins over a length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n")
            << false << complete << 200 << QByteArray("ok");
        QTest::newRow("interim answer skipped")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 502 Bad Gateway\r\nContent-Length: 3\r\n\r\nbad")
            << false << complete << 502 << QByteArray("bad");
        // A 204 has no body by definition, so it is complete at the blank line although it gives
        // no length and the connection stays open.
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << complete << 204
                                    << QByteArray();
        QTest::newRow("bare line feeds") << QByteArray("HTTP/1.0 200 OK\nContent-Length: 2\n\nok") << false << complete
                                         << 200 << QByteArray("ok");
        // With neither a length nor chunks only the close marks the end, so this row and the next
        // differ in nothing but the closed flag.
        QTest::newRow("body until close, closed")
            << QByteArray("HTTP/1.1 200 OK\r\n\r\nall of it") << true << complete << 200 << QByteArray("all of it");
        QTest::newRow("body until close, still open")
            << QByteArray("HTTP/1.1 200 OK\r\n\r\nall of it") << false << incomplete << 200 << QByteArray("all of it");
        // Six of the ten announced bytes came before the close; the part received stays readable.
        QTest::newRow("cut body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{\"id\":") << true
                                  << incomplete << 200 << QByteArray("{\"id\":");
        QTest::newRow("cut chunk") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab") << true
                                   << incomplete << 200 << QByteArray("ab");
        // The status line was whole, so its code is known although the head never ended.
        QTest::newRow("cut head") << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << true << incomplete << 200
                                  << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("<html>502</html>\r\n") << true << malformed << 0 << QByteArray();
        QTest::newRow("status not a number") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << false << malformed << 0
                                             << QByteArray();
        // The status is 200 in this and the following malformed rows because the status line was
        // read before the fault further on.
        QTest::newRow("two lengths") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok")
                                     << false << malformed << 200 << QByteArray();
        QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n") << false
                                         << malformed << 200 << QByteArray();
        QTest::newRow("bad chunk size")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << false << malformed << 200
            << QByteArray();
        QTest::newRow("header without colon") << QByteArray("HTTP/1.1 200 OK\r\nbroken\r\n\r\n") << false
                                              << malformed << 200 << QByteArray();
    }
    void framings() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, closed);
        QFETCH(int, state);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        HttpResponseReader whole;
        whole.feed(bytes);
        HttpResponseReader pieces;
        for (char byte : bytes)
            pieces.feed(QByteArray(1, byte));
        for (HttpResponseReader *reader : {&whole, &pieces}) {
            // The close is reported only after all bytes are in, as it would come from a socket.
            if (closed)
                reader->finish();
            QCOMPARE(int(reader->state()), state);
            QCOMPARE(reader->statusCode(), status);
            // Malformed rows leave the body column empty as a filler, so it is not compared.
            if (reader->state() != State::Malformed)
                QCOMPARE(reader->body(), body);
        }
    }

    void headersKeepTheirNamesAndOrder() {
        HttpResponseReader reader;
        // The value has two spaces before it and one after it; the expected list below has
        // neither.
        reader.feed("HTTP/1.1 200 OK\r\nContent-Type:  application/json \r\nX-A: 1\r\nContent-Length: 0\r\n\r\n");
        QCOMPARE(reader.state(), State::Complete);
        QVERIFY(reader.hasHead());
        const QList<QPair<QByteArray, QByteArray>> expected{
            {"Content-Type", "application/json"}, {"X-A", "1"}, {"Content-Length", "0"}};
        QVERIFY(reader.headers() == expected);
    }
};

} // namespace tst_http_response_reader

QTEST_GUILESS_MAIN(tst_http_response_reader::TestHttpResponseReader)
#include "tst_http_response_reader.moc"
