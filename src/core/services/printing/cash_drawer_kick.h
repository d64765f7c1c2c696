#pragma once

#include <QByteArray>

namespace CashDrawerKick {

// ESC p m t1 t2 alone: m = 0 for the setting 0 (connector pin 2), 1 for any other value
// (connector pin 5); on for 50 ms, off for 500 ms.
inline QByteArray command(int pin) {
    QByteArray bytes("\x1B\x70\x00\x19\xFA", 5);
    bytes[2] = pin == 0 ? 0 : 1;
    return bytes;
}

} // namespace CashDrawerKick
