/*
 * Walks a print job once with a single cursor and turns it into readable entries. Printable bytes
 * collect in a text buffer until a line feed makes them an entry, while ESC and GS commands change
 * the remembered style, add marker entries or collect images. The style is read when the line
 * ends, so a change in the middle of a line marks the whole line. Both public functions decode the
 * job from the start with their own Decoder and return one of its two results.
 */
#include "escpos_decoder.h"

#include "core/services/printing/cp858_encoder.h"

#include <array>

namespace {

// The reverse of the encoder's table, taken from the encoder itself.
const std::array<QChar, 256> &pc858Characters() {
    // Built on first use and kept, because filling it calls the encoder for nearly every 16-bit
    // code unit.
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> out{};
        for (int byte = 0; byte < 0x80; ++byte)
            out[byte] = QChar(byte);
        for (int unit = 0x80; unit < 0x10000; ++unit) {
            // Half of a surrogate pair is no character of its own.
            if (unit >= 0xD800 && unit < 0xE000)
                continue;
            const uchar byte = uchar(encodeTextWithEuro(QString(QChar(unit))).at(0));
            // A result below 0x80 is ignored, so the ASCII entries stay as set above. Where
            // several characters share a high byte, the lowest code unit wins.
            if (byte >= 0x80 && out[byte].isNull())
                out[byte] = QChar(unit);
        }
        return out;
    }();
    return table;
}

struct PrinterState {
    char align = 'L';
    bool bold = false;
    int width = 1;
    int height = 1;

    // Marks come in the order alignment, bold, size, and the defaults add none: double height
    // alone gives "{1x2} ", the default style an empty string.
    QString prefix() const {
        QStringList marks;
        if (align != 'L')
            marks << QString(QLatin1Char(align));
        if (bold)
            marks << QStringLiteral("B");
        if (width != 1 || height != 1)
            marks << QStringLiteral("%1x%2").arg(width).arg(height);
        return marks.isEmpty() ? QString() : QStringLiteral("{%1} ").arg(marks.join(QLatin1Char(' ')));
    }
};

// The command takes the number or its ASCII digit. Other values show up as "?" in the line's
// prefix instead of passing for left.
char alignmentOf(uchar n) {
    switch (n) {
    case 0: case '0': return 'L';
    case 1: case '1': return 'C';
    case 2: case '2': return 'R';
    default: return '?';
    }
}

QString hexOf(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

class Decoder {
public:
    explicit Decoder(const QByteArray &job) : _job(job) {}

    QStringList lines;
    QList<DecodedRaster> rasters;

    void run() {
        while (_at < _job.size()) {
            const uchar byte = next();
            if (byte == 0x0A)
                lineFeed();
            else if (byte == 0x1B)
                escape();
            else if (byte == 0x1D)
                groupSeparator();
            else if (byte == 0x1C && peek() == 0x2E)
                ++_at; // FS . : one byte per character, nothing to show
            else if (byte >= 0x20)
                _text += pc858Characters()[byte];
            else
                unknown(1);
        }
        if (_lineStarted || !_text.isEmpty())
            lines << QStringLiteral("<unterminated> ") + _state.prefix() + _text;
    }

private:
    // Does not check for the end of the job; callers make sure with has() or the loop condition
    // first.
    uchar next() { return uchar(_job.at(_at++)); }
    // Gives 0 at the end of the job, which equals none of the values it is compared with.
    uchar peek() const { return _at < _job.size() ? uchar(_job.at(_at)) : 0; }
    bool has(int count) const { return _at + count <= _job.size(); }
    // Counts back from the cursor, so the `length` bytes must already be consumed. Parameters of
    // an unknown command are not skipped; they are decoded as whatever follows.
    void unknown(int length) {
        const int start = int(_at) - length;
        lines << QStringLiteral("<? %1>").arg(hexOf(_job.mid(start, length)));
    }

    void lineFeed() {
        // A line positioned with ESC $ but without text still counts as a text line; otherwise it
        // would pass for a blank "<lf>" and be counted by the cut.
        if (_lineStarted || !_text.isEmpty())
            lines << _state.prefix() + _text;
        else
            lines << QStringLiteral("<lf>");
        _text.clear();
        _lineStarted = false;
    }

    void escape() {
        if (!has(1))
            return unknown(1);
        const uchar command = next();
        switch (command) {
        case 0x40:
            _state = {};
            lines << QStringLiteral("<init>");
            return;
        case 0x74:
            if (!has(1))
                return unknown(2);
            if (const uchar table = next(); table == 19)
                lines << QStringLiteral("<pc858>");
            else
                lines << QStringLiteral("<codepage %1>").arg(table);
            return;
        case 0x24: // absolute position: starts a text line
            if (!has(2))
                return unknown(2);
            _at += 2;
            _lineStarted = true;
            return;
        case 0x61:
            if (!has(1))
                return unknown(2);
            _state.align = alignmentOf(next());
            return;
        case 0x45:
            if (!has(1))
                return unknown(2);
            // The lowest bit decides, so 1 and '1' (0x31) switch bold on, 0 and '0' (0x30) off.
            _state.bold = next() & 1;
            return;
        case 0x64:
            if (!has(1))
                return unknown(2);
            lines << QStringLiteral("<feed %1>").arg(next());
            return;
        default:
            return unknown(2);
        }
    }

    void groupSeparator() {
        if (!has(1))
            return unknown(1);
        const uchar command = next();
        if (command == 0x21 && has(1)) {
            const uchar size = next();
            // High four bits are the width, low four the height, each stored less one: 0x21 means
            // 3x2.
            _state.width = (size >> 4) + 1;
            _state.height = (size & 0x0F) + 1;
        } else if (command == 0x56 && has(1) && peek() == 0x30) {
            ++_at;
            int feeds = 0;
            // Blank lines directly before the cut are folded into its entry, five at most. With
            // two of them the entry reads "<cut after 2 lf>"; a sixth stays as its own "<lf>".
            while (feeds < 5 && !lines.isEmpty() && lines.last() == QStringLiteral("<lf>")) {
                lines.removeLast();
                ++feeds;
            }
            lines << (feeds == 5 ? QStringLiteral("<cut>") : QStringLiteral("<cut after %1 lf>").arg(feeds));
        } else if (command == 0x76 && has(6) && peek() == 0x30) {
            // The cursor is still on the 0x30, the byte after it is skipped, and both sizes come
            // low byte first: 0x2C 0x01 is 44 + 256 = 300.
            const uchar xL = uchar(_job.at(_at + 2)), xH = uchar(_job.at(_at + 3));
            const uchar yL = uchar(_job.at(_at + 4)), yH = uchar(_job.at(_at + 5));
            _at += 6;
            DecodedRaster raster{xL + 256 * xH, yL + 256 * yH, {}};
            // mid() returns less when the job ends early; advancing by the size really read keeps
            // the cursor inside the job.
            raster.data = _job.mid(_at, qsizetype(raster.bytesPerRow) * raster.rows);
            _at += raster.data.size();
            rasters << raster;
            lines << QStringLiteral("<image %1x%2>").arg(raster.bytesPerRow * 8).arg(raster.rows);
        } else if (command == 0x28 && has(4) && peek() == 0x6B) {
            qrFunction();
        } else {
            unknown(2);
        }
    }

    void qrFunction() {
        ++_at; // 'k'
        const int length = uchar(_job.at(_at)) + 256 * uchar(_job.at(_at + 1));
        _at += 2;
        const QByteArray body = _job.mid(_at, length);
        _at += length;
        // The check on three bytes also guards the at(2) reads below.
        if (body.size() < 3 || body.at(0) != 0x31)
            return lines << QStringLiteral("<? qr %1>").arg(hexOf(body)), void();
        switch (body.at(1)) {
        // The first three functions just store a value; 0x51 prints with what was stored last, so
        // values carry over to the next code.
        case 0x43: _qrModule = uchar(body.at(2)); break;
        // '0' to '3' pick L, M, Q, H; values outside are clamped, so '5' gives H.
        case 0x45: _qrLevel = QString(QLatin1Char("LMQH"[qBound(0, body.at(2) - 0x30, 3)])); break;
        case 0x50: _qrData = QString::fromLatin1(body.mid(3)); break;
        case 0x51:
            lines << QStringLiteral("<qr %1 %2> %3").arg(_qrModule).arg(_qrLevel, _qrData);
            break;
        default:
            lines << QStringLiteral("<? qr %1>").arg(hexOf(body));
        }
    }

    // A reference, not a copy: the job must outlive the decoder.
    const QByteArray &_job;
    qsizetype _at = 0;
    PrinterState _state;
    QString _text;
    bool _lineStarted = false;
    int _qrModule = 0;
    QString _qrLevel;
    QString _qrData;
};

} // namespace

QStringList decodeEscPosJob(const QByteArray &job) {
    Decoder decoder(job);
    decoder.run();
    return decoder.lines;
}

QList<DecodedRaster> rasterImagesOf(const QByteArray &job) {
    Decoder decoder(job);
    decoder.run();
    return decoder.rasters;
}
