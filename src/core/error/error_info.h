#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the staff sees about one failure: a German title and message, an icon of the Material
// icon font (by its name), the signal colour and whether repeating the action may help.
struct ErrorInfo {
    Q_GADGET
    QML_VALUE_TYPE(errorInfo)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(bool isRetryable MEMBER isRetryable)
public:
    QString title;
    QString message;
    QString icon;
    QColor color;
    bool isRetryable = false;

    bool operator==(const ErrorInfo &) const = default;
};

namespace ErrorColors {
inline const QColor orange{0xFF, 0x98, 0x00};
inline const QColor red{0xF4, 0x43, 0x36};
inline const QColor grey{0x9E, 0x9E, 0x9E};
} // namespace ErrorColors
