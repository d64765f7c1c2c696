#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// Reads one HTTP/1.x response from the bytes of a connection as they arrive: the status line,
// the headers and a body framed by Content-Length, by chunks, or by the end of the connection.
// Interim 1xx responses are skipped. Only what a reply needs to be taken as complete: no
// content codings (none are asked for), no trailers kept.
class HttpResponseReader {
public:
    enum class State { Incomplete, Complete, Malformed };

    // Feeds the next bytes; returns the state after them. Bytes after a complete response are
    // ignored (the connection is closed after one exchange).
    State feed(const QByteArray &bytes);
    // The peer closed the connection: a body framed by the end of the connection is complete
    // now; anything else still incomplete stays so (a cut reply).
    State finish();

    State state() const { return _state; }
    // True once the status line and all headers have arrived.
    bool hasHead() const { return _phase > Phase::Headers; }
    int statusCode() const { return _status; }
    const QList<QPair<QByteArray, QByteArray>> &headers() const { return _headers; }
    const QByteArray &body() const { return _body; }

private:
    enum class Phase { StatusLine, Headers, FixedBody, ChunkSize, ChunkData, ChunkEnd, Trailers, BodyToClose, Done };

    bool takeLine(QByteArray *line);
    bool readStatusLine(const QByteArray &line);
    bool readHeader(const QByteArray &line);
    bool startBody();
    void step();
    void fail() { _state = State::Malformed; }

    State _state = State::Incomplete;
    Phase _phase = Phase::StatusLine;
    QByteArray _buffer;
    int _status = 0;
    QList<QPair<QByteArray, QByteArray>> _headers;
    QByteArray _body;
    qint64 _remaining = 0; // of a fixed body or the current chunk
};
