#pragma once

#include <QCoroTask>
#include <QUrl>

class ProcessRunner;

// Hands a digital receipt link to the messenger, SMS or mail program of the system. Only the
// schemes "whatsapp", "sms" and "mailto" are ever passed on; web addresses go through UrlOpener.
class ReceiptLinkOpener {
public:
    virtual ~ReceiptLinkOpener() = default;

    // True only for one of the three schemes, and only when the system has a program for it.
    virtual QCoro::Task<bool> canOpen(QUrl url) = 0;
    // Starts the system's program for the link; false when the scheme is not one of the three or
    // the system refused.
    virtual bool open(const QUrl &url) = 0;

    static bool isReceiptScheme(const QUrl &url);
};

// The desktop: asks the system which program handles the scheme (Linux: xdg-mime; Windows: the
// scheme's registry key) and opens the link through the desktop services.
class SystemReceiptLinkOpener : public ReceiptLinkOpener {
public:
    explicit SystemReceiptLinkOpener(ProcessRunner &runner) : _runner(runner) {}

    QCoro::Task<bool> canOpen(QUrl url) override;
    bool open(const QUrl &url) override;

private:
    ProcessRunner &_runner;
};
