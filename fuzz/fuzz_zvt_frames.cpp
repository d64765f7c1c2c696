// libFuzzer target over the ZVT byte level: frame decoding, the receive buffer that cuts a TCP
// stream into frames, and BCD packing. Beyond "no crash, no read past the input" (ASan, UBSan)
// it checks three properties and traps when one breaks:
//  - tryDecode and wholeFrameSize agree, and a frame never claims more bytes than it was given;
//  - however the input is cut into reads, the buffer gives the frames of the whole input;
//  - every decoded frame encodes to bytes that decode to the same frame, and only those bytes.
#include "core/services/payment/zvt/zvt_bcd.h"
#include "core/services/payment/zvt/zvt_error.h"
#include "core/services/payment/zvt/zvt_frame.h"
#include "core/services/payment/zvt/zvt_receive_buffer.h"

#include <QList>
#include <cstddef>
#include <cstdint>

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

void checkRoundTrip(const ZvtFrame &frame) {
    const QByteArray wire = frame.encode();
    require(ZvtFrame::wholeFrameSize(wire) == std::optional<qsizetype>(wire.size()));
    require(ZvtFrame::tryDecode(wire) == std::optional<ZvtFrame>(frame));
    // One byte short is never a whole frame.
    require(!ZvtFrame::tryDecode(QByteArrayView(wire).chopped(1)).has_value());
}

struct Split {
    QList<ZvtFrame> frames;
    qsizetype pending = 0;
};

// Feeds the input in reads whose sizes come from `nextSize`.
template <typename NextSize> Split readInPieces(QByteArrayView input, NextSize nextSize) {
    ZvtReceiveBuffer buffer;
    Split split;
    for (qsizetype at = 0; at < input.size();) {
        const qsizetype size = std::min<qsizetype>(nextSize(), input.size() - at);
        buffer.append(input.sliced(at, size));
        split.frames += buffer.takeFrames();
        at += size;
    }
    split.pending = buffer.pendingBytes();
    return split;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));

    const std::optional<ZvtFrame> first = ZvtFrame::tryDecode(input);
    const std::optional<qsizetype> firstSize = ZvtFrame::wholeFrameSize(input);
    require(first.has_value() == firstSize.has_value());
    if (first)
        require(*firstSize >= 3 && *firstSize <= input.size());

    const Split whole = readInPieces(input, [&] { return input.size(); });
    for (const ZvtFrame &frame : whole.frames)
        checkRoundTrip(frame);
    if (first)
        require(!whole.frames.isEmpty() && whole.frames.first() == *first);

    quint32 seed = quint32(size) * 2654435761u;
    const Split random = readInPieces(input, [&] {
        seed = seed * 1664525u + 1013904223u;
        return qsizetype(1 + (seed >> 16) % 1460);
    });
    require(random.frames == whole.frames && random.pending == whole.pending);
    if (size <= 4096) {
        const Split bytewise = readInPieces(input, [] { return qsizetype(1); });
        require(bytewise.frames == whole.frames && bytewise.pending == whole.pending);
    }

    // BCD packing of the input as text: a result of the asked length, or ZvtError.
    const QString text = QString::fromLatin1(input.first(std::min<qsizetype>(input.size(), 16)));
    for (int digits : {6, 12}) {
        try {
            require(zvtPackBcd(text, digits).size() == digits / 2);
        } catch (const ZvtError &) {
        }
    }
    return 0;
}
