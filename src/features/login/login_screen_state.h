#pragma once

#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "shared/entry/entry_branding.h"

// The login page: greets by the time of day, names the business and the server, signs in with
// user name and password, and offers to switch to another business. It never navigates after a
// login: the session changes and the router leads on.
class LoginScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString serverHost READ serverHost NOTIFY changed)
    Q_PROPERTY(bool loggingIn READ loggingIn NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY changed)
    Q_PROPERTY(EntryBranding *branding READ branding NOTIFY changed)
public:
    explicit LoginScreenState(QObject *parent = nullptr);

    static QString greetingFor(int hour);
    // The server as the page names it: the address's host; none without an address.
    static std::optional<QString> serverHostOf(const std::optional<QString> &serverUrl);

    QString greeting() const { return _greeting(); }
    QString serverHost() const;
    bool loggingIn() const;
    QString errorText() const;
    bool passwordHidden() const { return _passwordHidden; }
    EntryBranding *branding() const { return _branding; }

    Q_INVOKABLE void togglePasswordHidden();
    // "Anmelden": the user name trimmed, the password as typed.
    Q_INVOKABLE void login(const QString &username, const QString &password);
    // "Betrieb wechseln".
    Q_INVOKABLE void changeBusiness();

signals:
    void changed();

protected:
    void start() override;

private:
    QString _greeting() const;
    QCoro::Task<> _handleLogin(QString username, QString password);
    QCoro::Task<> _changeBusiness();
    void logBuild();

    bool _passwordHidden = true;
    EntryBranding *_branding = nullptr;
};
