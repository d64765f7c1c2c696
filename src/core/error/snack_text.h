#pragma once

#include <QColor>
#include <QString>
#include <chrono>
#include <optional>

class MessageCenter;

// The colour of snack bars that report success (errors and warnings: ErrorColors).
inline const QColor successGreen(0x4C, 0xAF, 0x50);

// A snack bar of plain text in a colour (none: the default dark grey). In the error and warning
// colours it shows at once; otherwise it queues behind other snack bars, but never waits behind a
// notice that stays until used.
void showSnackBarText(MessageCenter &messages, const QString &text, std::optional<QColor> color = std::nullopt,
                      std::chrono::milliseconds duration = std::chrono::seconds(4));

// The same description shown as a toast through showAppToastFromSnackBar: it replaces the toast
// or plain snack bar shown (an error or a notice comes back after it), and its kind follows the
// colour (green success, red error, orange warning).
void showAppToastText(MessageCenter &messages, const QString &text, std::optional<QColor> color = std::nullopt,
                      std::chrono::milliseconds duration = std::chrono::seconds(4));
