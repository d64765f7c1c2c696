/*
 * Joins received chunks and cuts them into whole ZVT frames, however the chunks were split.
 */
#include "core/services/payment/zvt/zvt_receive_buffer.h"

void ZvtReceiveBuffer::append(QByteArrayView bytes) {
    if (_start > 0) {
        _bytes.remove(0, _start);
        _start = 0;
    }
    _bytes.append(bytes);
}

QList<ZvtFrame> ZvtReceiveBuffer::takeFrames() {
    QList<ZvtFrame> frames;
    while (true) {
        // A view into _bytes, valid because the loop moves only _start and leaves the bytes
        // untouched; the decoded frames own copies of their data.
        const QByteArrayView rest = QByteArrayView(_bytes).sliced(_start);
        const std::optional<qsizetype> size = ZvtFrame::wholeFrameSize(rest);
        if (!size)
            break;
        frames.append(*ZvtFrame::tryDecode(rest.first(*size)));
        _start += *size;
    }
    if (_start == _bytes.size()) {
        _bytes.clear();
        _start = 0;
    }
    return frames;
}

void ZvtReceiveBuffer::clear() {
    _bytes.clear();
    _start = 0;
}
