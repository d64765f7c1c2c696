#pragma once

#include "core/error/message_center.h"
#include "core/error/snack_bar.h"
#include "core/error/snack_text.h"

#include <QColor>
#include <chrono>

// The checkout's toasts from snack-bar descriptions: 4 seconds unless said otherwise, the colour
// giving the kind.
namespace CheckoutToast {

using ::successGreen;

inline void toast(MessageCenter &messages, const QString &text, const QColor &color,
                 std::chrono::milliseconds duration = std::chrono::seconds(4)) {
    showAppToastText(messages, text, color, duration);
}

} // namespace CheckoutToast
