#pragma once

#include <QByteArray>

// Commands the layouts write straight into a job, outside the generator. They do not change the
// generator's remembered style.
namespace EscPosCommands {

// ESC t 19: character code table PC858 (Western Europe with the euro sign).
inline QByteArray selectCodeTablePc858() { return QByteArray("\x1B\x74\x13", 3); }
// ESC a with the byte 0 or 1 (the generator itself writes the ASCII digits).
inline QByteArray alignLeft() { return QByteArray("\x1B\x61\x00", 3); }
inline QByteArray alignCenter() { return QByteArray("\x1B\x61\x01", 3); }

} // namespace EscPosCommands
