#pragma once

#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>

// The server setup screen: the tenant name (or a full address) typed by the user becomes the
// server address, which is probed, stored, and followed to the login page with no session left.
class ServerSetupScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(QString previewAddress READ previewAddress NOTIFY inputChanged)
    Q_PROPERTY(QString hostingDomain READ hostingDomain NOTIFY servicesBound)
    Q_PROPERTY(QString exampleAddress READ exampleAddress NOTIFY servicesBound)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString fieldError READ fieldError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool preConfigured READ preConfigured NOTIFY stateChanged)
public:
    struct Delays {
        std::chrono::milliseconds beforeLogin{800};
        std::chrono::milliseconds preConfiguredStart{500};
    };

    explicit ServerSetupScreenState(QObject *parent = nullptr);

    QString input() const { return _input; }
    // Capitals become small letters at once.
    void setInput(const QString &text);
    // "https://<input in small letters>.<domain>" while the input is a name; empty otherwise.
    QString previewAddress() const;
    QString hostingDomain() const;
    QString exampleAddress() const;
    bool busy() const { return _busy; }
    QString fieldError() const { return _fieldError; }
    QString errorText() const { return _errorText; }
    bool preConfigured() const { return _preConfigured; }

    // The address to probe: empty for an empty input, a full address as typed (trimmed), else
    // the tenant name under the hosting domain.
    static QString buildUrl(const QString &input, const QString &hostingDomain);

    // "Verbinden".
    Q_INVOKABLE void connectServer();

    void setDelays(Delays delays) { _delays = delays; }
    // Where a build's own server address comes from; the standard build has none.
    void setPreConfiguredSource(std::function<std::optional<QString>()> source) { _preConfiguredSource = std::move(source); }
    static std::optional<QString> buildPreConfiguredUrl();

signals:
    void inputChanged();
    void stateChanged();
    void servicesBound();

protected:
    void start() override;

private:
    QString _buildUrl() const;
    QCoro::Task<> _validateAndSave();
    QCoro::Task<> _checkPreConfiguredUrl();
    void fail(const QString &message);

    QString _input;
    bool _busy = false;
    QString _fieldError;
    QString _errorText;
    bool _preConfigured = false;
    Delays _delays;
    std::function<std::optional<QString>()> _preConfiguredSource = &ServerSetupScreenState::buildPreConfiguredUrl;
};
