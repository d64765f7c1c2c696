#pragma once

#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

// The admin panel launcher: opens the business's administration site (the root of the server
// address) in the system's web browser, then tells the user so and closes its page.
class AdminLauncherScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
public:
    using ScreenState::ScreenState;

    // The address the browser gets: the base address, "http://" in front when it has no scheme.
    static QString launchAddress(const QString &baseUrl);

    // The top bar's close button.
    Q_INVOKABLE void close() { popPage(); }

protected:
    void start() override;

private:
    QCoro::Task<> _openInExternalBrowser();
};
