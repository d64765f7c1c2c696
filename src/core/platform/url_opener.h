#pragma once

#include <QUrl>

// The system's web browser. Only http and https addresses are ever handed on: an address from a
// stored setting must not start a local program or open a file.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Whether the address can be opened here: an http or https address with a host.
    virtual bool canLaunch(const QUrl &url) const;
    // Opens the address; false when the system refused.
    virtual bool launch(const QUrl &url) = 0;

    static bool isWebAddress(const QUrl &url);
};

// The desktop's default browser through the desktop services.
class DesktopUrlOpener : public UrlOpener {
public:
    bool launch(const QUrl &url) override;
};
