#pragma once

#include "core/dialogs/dialog_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppServices;
#include "core/routing/route_page.h"

// The change-server dialog: checks a new server address and, once it answers, signs out, wipes
// the device's data of the old server (the printer and device-lock settings stay), stores the
// new address and leads back to the start. A failed check or a dismissal changes nothing.
class ChangeServerDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through showChangeServerDialog")
    Q_PROPERTY(QString initialAddress READ initialAddress CONSTANT)
    Q_PROPERTY(QString exampleAddress READ exampleAddress CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
public:
    ChangeServerDialogState(AppServices &services, std::optional<QString> currentUrl, RoutePage *opener,
                            QObject *parent = nullptr);

    QString initialAddress() const { return _initialAddress; }
    QString exampleAddress() const;
    bool loading() const { return _loading; }
    QString errorText() const { return _errorText; }

    // "Speichern" with the field's text as typed.
    Q_INVOKABLE void save(const QString &typed);
    // "Abbrechen".
    Q_INVOKABLE void cancel() { dismiss(); }

    // The whole save; it outlives the dialog once the check has passed.
    static QCoro::Task<> runSave(QPointer<ChangeServerDialogState> dialog, AppServices &services,
                                 QPointer<RoutePage> opener, QString typed);

signals:
    void stateChanged();

private:
    void setLoading(bool loading, const QString &error);

    AppServices &_services;
    QString _initialAddress;
    QPointer<RoutePage> _opener;
    bool _loading = false;
    QString _errorText;
};

// Shows the dialog over the page `opener` and returns once it has closed. The dialog goes with
// its page when the page stack is replaced (a save then still completes the change).
QCoro::Task<> showChangeServerDialog(AppServices &services, std::optional<QString> currentUrl, RoutePage *opener);
