#pragma once

#include "core/services/payment/zvt/zvt_frame.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The bytes a terminal sent that are not yet whole frames. Reads append; whole frames are taken
// from the front in order, each with exactly its own bytes, whatever the reads' sizes. The front
// is only moved past taken frames and cut once per read, so a read holding many frames costs
// time in proportion to its size, not to its size times its frame count.
class ZvtReceiveBuffer {
public:
    void append(QByteArrayView bytes);
    // Every whole frame now in the buffer, in order; the bytes of an incomplete one stay.
    QList<ZvtFrame> takeFrames();
    void clear();
    qsizetype pendingBytes() const { return _bytes.size() - _start; }

private:
    QByteArray _bytes;
    qsizetype _start = 0; // bytes before this belong to frames already taken
};
