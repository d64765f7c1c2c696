#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Screens that have an iOS-styled variant of a dialog or control test this; the till never
// runs on iOS, so the standard Material forms are always chosen.
inline constexpr bool isIOSPlatform = false;

class PlatformFlags : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isIOSPlatform READ iosPlatform CONSTANT)
public:
    using QObject::QObject;
    static bool iosPlatform() { return ::isIOSPlatform; }
};
