#pragma once

#include "features/shift_closure/shift_closure_recheck.h"
#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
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
    // While the branch's last shift closure is on its way or being checked: until when to wait
    // (the create button then only says so). Empty otherwise.
    Q_PROPERTY(QString createHeldText READ createHeldText NOTIFY changed)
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
    QString createHeldText() const;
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
    // True, with staff told until when to wait, while the branch's last shift closure is on its
    // way or being checked.
    bool tellWhenHeld();
    // The ids of the branch's stored shift closures as they stand now (read anew): a closure
    // whose reply is lost is the one not among them.
    static QCoro::Task<QSet<QString>> readStoredIds(AppServices &app, QString branchId);
    // After a creation whose reply leaves open whether the closure was stored: staff are told,
    // and no shift closure of the branch is sent until the stored closures, read again once the
    // request can no longer land, have shown whether it was.
    static void holdUntilSettled(AppServices &app, const SentShiftClosure &sent, const QDateTime &sentAt,
                                 const std::exception_ptr &failure);

    QString _branchId;
    bool _isCreating = false;
    QString _historyState = QStringLiteral("loading");
    QString _historyErrorText;
    QVariantList _historyCards;
};
