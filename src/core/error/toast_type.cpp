/*
 * Translates between toast kinds and colours: one function gives the icon and background of a
 * kind, the other finds the kind for a background colour.
 */
#include "core/error/toast_type.h"

ToastStyle toastStyle(ToastType type) {
    switch (type) {
    case ToastType::Success:
        return {QStringLiteral("check_circle"), QColor(0x38, 0x8E, 0x3C)};
    case ToastType::Error:
        return {QStringLiteral("error_outline"), QColor(0xD3, 0x2F, 0x2F)};
    case ToastType::Warning:
        return {QStringLiteral("warning_amber_rounded"), QColor(0xF5, 0x7C, 0x00)};
    // Info shares the return below the switch with any value outside the enum.
    case ToastType::Info:
        break;
    }
    return {QStringLiteral("info_outline"), QColor(0, 0, 0, 0xDD)}; // black at 87 %
}

namespace Toasts {

ToastType _typeFromColor(const std::optional<QColor> &color) {
    if (!color || !color->isValid())
        return ToastType::Info;
    // A translucent colour is info whatever its RGB, which includes the info background above with
    // its alpha of 0xDD.
    if (color->alpha() != 255)
        return ToastType::Info;
    // rgb() carries an alpha byte, which the mask removes: 0xFF4CAF50 becomes 0x4CAF50 and matches
    // Success.
    switch (color->rgb() & 0xFFFFFF) {
    case 0xF44336:
    case 0xD32F2F:
        return ToastType::Error;
    case 0xFF9800:
    case 0xF57C00:
        return ToastType::Warning;
    case 0x4CAF50:
    case 0x388E3C:
        return ToastType::Success;
    default:
        return ToastType::Info;
    }
}

} // namespace Toasts
