/*
 * Converts between ZvtFrame values and their wire bytes. Both wholeFrameSize and tryDecode rest on
 * readHeader, so they agree on when a frame is complete, and an incomplete one yields nothing
 * rather than an error.
 */
#include "core/services/payment/zvt/zvt_frame.h"

#include "core/services/payment/zvt/zvt_error.h"

namespace {

constexpr quint8 longLengthMarker = 0xFF;

struct Header {
    qsizetype size = 0;
    qsizetype dataLength = 0;
};

std::optional<Header> readHeader(QByteArrayView bytes) {
    if (bytes.size() < 3)
        return std::nullopt;
    // The cast matters because char may be signed: FF would then read as -1 and never equal the
    // marker.
    const auto byteAt = [&bytes](qsizetype i) { return quint8(bytes[i]); };
    if (byteAt(2) != longLengthMarker)
        return Header{3, byteAt(2)};
    if (bytes.size() < 5)
        return std::nullopt;
    // Low byte first: FF 2C 01 means 44 + 256 * 1 = 300 data bytes.
    return Header{5, qsizetype(byteAt(3)) + 256 * qsizetype(byteAt(4))};
}

} // namespace

QByteArray ZvtFrame::encode() const {
    if (data.size() > maxDataLength)
        throw ZvtError(QStringLiteral("ZVT-Datenfeld zu lang (%1 Bytes)").arg(data.size()));
    QByteArray out;
    out.reserve(5 + data.size());
    out.append(char(commandClass));
    out.append(char(instruction));
    // A length of exactly 255 already needs the long form, FF FF 00, because a single FF is the
    // marker.
    if (data.size() < longLengthMarker) {
        out.append(char(data.size()));
    } else {
        out.append(char(longLengthMarker));
        out.append(char(data.size() & 0xFF));
        out.append(char((data.size() >> 8) & 0xFF));
    }
    out.append(data);
    return out;
}

std::optional<qsizetype> ZvtFrame::wholeFrameSize(QByteArrayView bytes) {
    const std::optional<Header> header = readHeader(bytes);
    if (!header || bytes.size() - header->size < header->dataLength)
        return std::nullopt;
    return header->size + header->dataLength;
}

std::optional<ZvtFrame> ZvtFrame::tryDecode(QByteArrayView bytes) {
    const std::optional<Header> header = readHeader(bytes);
    if (!header || bytes.size() - header->size < header->dataLength)
        return std::nullopt;
    ZvtFrame frame;
    frame.commandClass = quint8(bytes[0]);
    frame.instruction = quint8(bytes[1]);
    // toByteArray makes a copy, so the frame stays valid after the caller's buffer changes.
    frame.data = bytes.sliced(header->size, header->dataLength).toByteArray();
    return frame;
}

QString ZvtFrame::commandText() const {
    return QStringLiteral("%1 %2")
        .arg(commandClass, 2, 16, QLatin1Char('0'))
        .arg(instruction, 2, 16, QLatin1Char('0'));
}
