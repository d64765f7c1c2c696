#pragma once

#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <exception>

// The shift closures of one branch ("/shift-closure/:branchId"): the stored ones, newest as the
// backend orders them, a button that creates one for chosen staff members behind the signed-in
// staff member's POS PIN, and a tap on a stored one that prints it. The history comes from the
// cached loader of AppServices: reopening the screen shows it without a request until
// "Aktualisieren", "Erneut versuchen" or a new closure reloads it. Declared inside
// ShiftClosureScreen.qml.
class ShiftClosureScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString branchId READ branchId WRITE setBranchId NOTIFY changed)
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY changed)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString historyState READ historyState NOTIFY changed)
    Q_PROPERTY(QString historyErrorText READ historyErrorText NOTIFY changed)
    Q_PROPERTY(QVariantList historyCards READ historyCards NOTIFY changed)
public:
    explicit ShiftClosureScreenState(QObject *parent = nullptr);

    QString branchId() const { return _branchId; }
    // Tests without a page; a page's "branchId" argument wins.
    void setBranchId(const QString &branchId);
    bool isCreating() const { return _isCreating; }
    QString historyState() const { return _historyState; }
    QString historyErrorText() const { return _historyErrorText; }
    QVariantList historyCards() const { return _historyCards; }

    // Pops the screen, or goes to the branch's table map when there is nothing to pop.
    Q_INVOKABLE void back();
    // "Aktualisieren" and "Erneut versuchen": every branch's history anew.
    Q_INVOKABLE void refresh();
    // "Zwischenabschluss erstellen".
    Q_INVOKABLE void showCreateDialog();
    // A tap on a history card; every tap is its own print job.
    Q_INVOKABLE void printShiftClosureReceipt(const QString &shiftClosureId);

signals:
    void changed();

protected:
    void start() override;

private:
    QCoro::Task<> _showCreateDialog();
    // True only after the staff member signed in at the till entered the right POS PIN.
    QCoro::Task<bool> _verifyPosPin();
    QCoro::Task<> _createShiftClosure(bool print, QStringList staffIds);
    QCoro::Task<> _printShiftClosureReceipt(QString shiftClosureId);
    void rebuildHistory();
    void setCreating(bool creating);
    // After a creation whose reply leaves open whether the closure was stored: the list loads
    // anew, staff are told what to check, and the wait ends once the list is back (the caller
    // keeps the create button disabled until then).
    QCoro::Task<> reloadAfterUnknownOutcome(QString branchId, std::exception_ptr failure);

    QString _branchId;
    bool _isCreating = false;
    QString _historyState = QStringLiteral("loading");
    QString _historyErrorText;
    QVariantList _historyCards;
};
