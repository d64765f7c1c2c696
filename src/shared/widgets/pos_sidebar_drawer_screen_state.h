#pragma once

#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AuthNotifier;

// The C++ side of the kiosk screens' side drawer: the header's staff member, the time clock
// entry, the version footer and what each entry does. The view closes the drawer before it calls
// an entry; whatever an entry does after a wait (navigating, a dialog, a toast) goes through the
// hosting screen's page and is dropped once that screen is no longer shown.
class PosSidebarDrawerScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString branchId READ branchId WRITE setBranchId NOTIFY branchIdChanged)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY pageChanged)
    Q_PROPERTY(bool staffLoading READ staffLoading NOTIFY staffChanged)
    Q_PROPERTY(bool staffFailed READ staffFailed NOTIFY staffChanged)
    Q_PROPERTY(QString staffName READ staffName NOTIFY staffChanged)
    Q_PROPERTY(QString staffEmail READ staffEmail NOTIFY staffChanged)
    Q_PROPERTY(bool clockedIn READ clockedIn NOTIFY clockChanged)
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QVariantList specialBookings READ specialBookings CONSTANT)
    // The table map's own drawer: no special bookings, no entry marked, and "Administration"
    // waits for the company settings.
    Q_PROPERTY(bool mapVariant READ mapVariant WRITE setMapVariant NOTIFY mapVariantChanged)

public:
    using ScreenState::ScreenState;

    QString branchId() const { return _branchId; }
    void setBranchId(const QString &branchId);
    bool mapVariant() const { return _mapVariant; }
    void setMapVariant(bool mapVariant);
    // The path of the hosting screen's location, without its query.
    QString currentPath() const;

    bool staffLoading() const;
    bool staffFailed() const;
    QString staffName() const;  // "User" without a staff member
    QString staffEmail() const;

    bool clockedIn() const;
    // "Einstempeln", or "Ausstempeln (HH:MM)" with the working time as of the last refresh().
    QString clockText() const { return _clockText; }
    // "Version " and the app's version; empty when the platform reports none.
    QString versionText() const;
    // The sub-entries of "Sonderbuchungen": maps of "text" and "kind".
    QVariantList specialBookings() const;

    Q_INVOKABLE bool isMarked(const QString &marker) const;
    // Takes the working time anew (the drawer has no timer; it refreshes when it opens).
    Q_INVOKABLE void refresh();

    Q_INVOKABLE void openOrders();
    Q_INVOKABLE void openKitchenMonitor();
    Q_INVOKABLE void openExpenses();
    Q_INVOKABLE void openShiftClosure();
    Q_INVOKABLE void openClosing();
    Q_INVOKABLE void openSpecialBooking(const QString &kind);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void tapTimeClock();
    Q_INVOKABLE void tapAdministration();
    Q_INVOKABLE void tapSwitchUser();
    Q_INVOKABLE void tapSwitchBranch();
    Q_INVOKABLE void tapLogout();

    // The entries that wait, for tests to await.
    QCoro::Task<> timeClock();
    QCoro::Task<> administration();
    QCoro::Task<> switchUser();
    QCoro::Task<> switchBranch();
    QCoro::Task<> logout();

signals:
    void branchIdChanged();
    void mapVariantChanged();
    void staffChanged();
    void clockChanged();

protected:
    void start() override;
    void reopen() override;

private:
    QCoro::Task<> _clockOut();
    QCoro::Task<> _openAdminPanelFromMap();
    // Changes the session (who is signed in, where) and then goes to the page that follows.
    QCoro::Task<> _changeSessionThenGo(QCoro::Task<> (AuthNotifier::*change)(), QString path);

    QString _branchId;
    QString _clockText;
    bool _mapVariant = false;
};
