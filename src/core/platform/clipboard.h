#pragma once

#include <QString>

// The system clipboard; tests put a recorder in place.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
};

// The desktop's clipboard (QGuiApplication::clipboard()).
class DesktopClipboard : public Clipboard {
public:
    void setText(const QString &text) override;
};
