#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <optional>

// One ZVT frame: control class, control instruction and up to 65535 data bytes. On the wire:
// class, instruction, the data length (one byte below 255, else FF and 16 bits low byte first)
// and the data. The client looks only at class and instruction of what it receives.
struct ZvtFrame {
    static constexpr qsizetype maxDataLength = 0xFFFF;

    quint8 commandClass = 0; // "class" on the wire
    quint8 instruction = 0;
    QByteArray data;

    // Throws ZvtError for more than 65535 data bytes (no frame the client builds comes near).
    QByteArray encode() const;

    // The first whole frame at the start of `bytes`, or nothing while the bytes do not hold one
    // yet. Never fails; bytes after the frame are not looked at.
    static std::optional<ZvtFrame> tryDecode(QByteArrayView bytes);
    // How many bytes the first whole frame takes (header of 3 or 5 bytes plus its data), or
    // nothing while it is incomplete. Read from the bytes themselves: a short length may arrive
    // in the long form, so re-encoding the frame is not a measure.
    static std::optional<qsizetype> wholeFrameSize(QByteArrayView bytes);

    bool is(quint8 cls, quint8 instr) const { return commandClass == cls && instruction == instr; }
    // "06 0f": class and instruction as lower-case hex, for messages.
    QString commandText() const;

    bool operator==(const ZvtFrame &) const = default;
};
