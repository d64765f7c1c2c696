#pragma once

#include <QColor>

// The snack bar colours of the settings screen's messages; the toast's type follows them.
namespace SettingsColors {
inline const QColor green{0x4C, 0xAF, 0x50};
inline const QColor red{0xF4, 0x43, 0x36};
inline const QColor orange{0xFF, 0x98, 0x00};
} // namespace SettingsColors
