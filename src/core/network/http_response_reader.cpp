/*
 * Parses one HTTP/1.x response from bytes that arrive in pieces of any size. feed() appends to a
 * buffer and step() moves through the phases until the response is complete, fails or needs more
 * input. The headers decide how the body ends: by length, by chunks or by the connection's close,
 * which the caller reports through finish().
 */
#include "core/network/http_response_reader.h"

#include <algorithm>
#include <utility>

namespace {

// A header's value as a number of bytes; -1 when it is not one.
qint64 httpResponseReaderLength(const QByteArray &text, int base) {
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return -1;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, base);
    // toLongLong accepts a sign, so "+5" and "-0" have to be refused by their first character.
    return ok && value >= 0 && !trimmed.startsWith('+') && !trimmed.startsWith('-') ? value : -1;
}

} // namespace

HttpResponseReader::State HttpResponseReader::feed(const QByteArray &bytes) {
    // Once complete or failed, the state is final and later bytes are ignored.
    if (_state != State::Incomplete)
        return _state;
    _buffer += bytes;
    step();
    return _state;
}

HttpResponseReader::State HttpResponseReader::finish() {
    // A close is a valid end only for a body without a stated length. In other unfinished phases
    // the state stays Incomplete, which tells the caller that the response was cut short.
    if (_state == State::Incomplete && _phase == Phase::BodyToClose) {
        _phase = Phase::Done;
        _state = State::Complete;
    }
    return _state;
}

// Takes the next line off the buffer without its line ending, "\r\n" or a bare "\n". Without a
// "\n" it returns false and leaves the buffer as it is, so the partial line can grow with the next
// feed.
bool HttpResponseReader::takeLine(QByteArray *line) {
    const qsizetype end = _buffer.indexOf('\n');
    if (end < 0)
        return false;
    *line = _buffer.left(end);
    if (line->endsWith('\r'))
        line->chop(1);
    _buffer.remove(0, end + 1);
    return true;
}

bool HttpResponseReader::readStatusLine(const QByteArray &line) {
    // "HTTP/1.1 200 OK": the reason phrase may be empty or missing.
    if (!line.startsWith("HTTP/1.") || line.size() < 12 || line.at(8) != ' ')
        return false;
    // The three digits stand at positions 9 to 11; position 12 must be a space or the end of the
    // line, so "HTTP/1.1 2000" is refused.
    const QByteArray code = line.mid(9, 3);
    if (line.size() > 12 && line.at(12) != ' ')
        return false;
    bool ok = false;
    _status = code.toInt(&ok);
    return ok && _status >= 100 && _status <= 999;
}

bool HttpResponseReader::readHeader(const QByteArray &line) {
    const qsizetype colon = line.indexOf(':');
    // Refuses a line without a colon as well as one with an empty name.
    if (colon <= 0)
        return false;
    _headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return true;
}

// Chooses the phase that reads the body, from the status and the collected headers. False means
// that the lengths given are unusable.
bool HttpResponseReader::startBody() {
    // These two statuses have no body whatever their headers say; waiting for one would leave the
    // response incomplete.
    if (_status == 204 || _status == 304) {
        _phase = Phase::Done;
        return true;
    }
    qint64 length = -1;
    bool chunked = false;
    for (const auto &[name, value] : std::as_const(_headers)) {
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            // The last coding listed decides: "gzip, chunked" is read in chunks, and the gzip
            // layer stays in the body.
            chunked = value.split(',').last().trimmed().compare("chunked", Qt::CaseInsensitive) == 0;
        } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            const qint64 given = httpResponseReaderLength(value, 10);
            // Two different lengths leave the end of the body unknown.
            if (given < 0 || (length >= 0 && given != length))
                return false;
            length = given;
        }
    }
    // Chunked framing takes precedence over a Content-Length, though a malformed length has
    // already failed the response above.
    if (chunked)
        _phase = Phase::ChunkSize;
    else if (length == 0)
        _phase = Phase::Done;
    else if (length > 0) {
        _remaining = length;
        _phase = Phase::FixedBody;
    } else {
        _phase = Phase::BodyToClose;
    }
    return true;
}

// In the switch, break goes on with the next phase on the bytes already buffered, and a plain
// return waits for more input. One feed can therefore carry a response through several phases.
void HttpResponseReader::step() {
    QByteArray line;
    while (_state == State::Incomplete) {
        switch (_phase) {
        case Phase::StatusLine:
            if (!takeLine(&line))
                return;
            if (!readStatusLine(line))
                return fail();
            _phase = Phase::Headers;
            break;
        case Phase::Headers:
            if (!takeLine(&line))
                return;
            if (!line.isEmpty()) {
                if (!readHeader(line))
                    return fail();
                break;
            }
            // An interim answer ("100 Continue"): the real one follows.
            if (_status >= 100 && _status <= 199 && _status != 101) {
                // Headers of the interim answer must not mix with the final ones: a leftover
                // Content-Length would take part in framing the real body.
                _headers.clear();
                _phase = Phase::StatusLine;
                break;
            }
            if (!startBody())
                return fail();
            break;
        case Phase::FixedBody:
        case Phase::ChunkData: {
            if (_buffer.isEmpty())
                return;
            // Takes no more than is due, since the bytes after it belong to the next phase. With
            // 10 due and 4 buffered it takes 4 and stays in this phase with 6 left.
            const qsizetype take = static_cast<qsizetype>(std::min<qint64>(_remaining, _buffer.size()));
            _body += _buffer.left(take);
            _buffer.remove(0, take);
            _remaining -= take;
            if (_remaining == 0)
                _phase = _phase == Phase::FixedBody ? Phase::Done : Phase::ChunkEnd;
            break;
        }
        case Phase::ChunkSize: {
            if (!takeLine(&line))
                return;
            // A chunk size is hexadecimal and may carry an extension after a semicolon: "1A;x=y"
            // means 26 bytes.
            const qsizetype extension = line.indexOf(';');
            const qint64 size = httpResponseReaderLength(extension < 0 ? line : line.left(extension), 16);
            if (size < 0)
                return fail();
            _remaining = size;
            // Size 0 marks the last chunk; only trailer lines and an empty line can follow.
            _phase = size == 0 ? Phase::Trailers : Phase::ChunkData;
            break;
        }
        case Phase::ChunkEnd:
            if (!takeLine(&line))
                return;
            // Each chunk's data is followed by a line ending, so text here means that the stated
            // size did not fit the data.
            if (!line.isEmpty())
                return fail();
            _phase = Phase::ChunkSize;
            break;
        case Phase::Trailers:
            // Trailer lines are read and dropped; they do not join the headers.
            if (!takeLine(&line))
                return;
            if (line.isEmpty())
                _phase = Phase::Done;
            break;
        case Phase::BodyToClose:
            // The state stays Incomplete however much arrives, since only finish() can end this
            // body.
            _body += _buffer;
            _buffer.clear();
            return;
        case Phase::Done:
            // Phases that end the body only set Done; the next turn of the loop makes it Complete
            // here, without needing further bytes.
            _state = State::Complete;
            return;
        }
    }
}
