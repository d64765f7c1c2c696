#pragma once

#include <QColor>
#include <QString>
#include <optional>

// The four kinds of toast, in this order.
enum class ToastType { Success, Error, Info, Warning };

struct ToastStyle {
    QString icon; // Material icon name
    QColor background;
};

ToastStyle toastStyle(ToastType type);

// The toast type of a snack bar that a caller prepared, read from its background colour: the
// error, warning and success colours of the app (opaque) map to their type, anything else to info.
// (Named like the helper it replaces; it is a plain function.)
namespace Toasts {
ToastType _typeFromColor(const std::optional<QColor> &color);
}
