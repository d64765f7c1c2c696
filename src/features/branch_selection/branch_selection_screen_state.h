#pragma once

#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "shared/entry/entry_branding.h"

// The branch selection: the signed-in account's branches in its own order; a single branch is
// chosen without a tap. A choice goes into the session and on to staff selection.
class BranchSelectionScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sessionLoading READ sessionLoading NOTIFY changed)
    Q_PROPERTY(QString sessionError READ sessionError NOTIFY changed)
    Q_PROPERTY(bool autoSelecting READ autoSelecting NOTIFY changed)
    Q_PROPERTY(QVariantList branches READ branches NOTIFY changed)
    Q_PROPERTY(int branchCount READ branchCount NOTIFY changed)
    Q_PROPERTY(EntryBranding *branding READ branding NOTIFY changed)
public:
    explicit BranchSelectionScreenState(QObject *parent = nullptr);

    bool sessionLoading() const;
    QString sessionError() const;
    // Exactly one branch: the screen shows only the loading indicator while it chooses it.
    bool autoSelecting() const;
    // {"id", "name"} per branch.
    QVariantList branches() const;
    int branchCount() const;
    EntryBranding *branding() const { return _branding; }

    Q_INVOKABLE void selectBranch(const QString &branchId);
    Q_INVOKABLE void logout();

signals:
    void changed();

protected:
    void start() override;

private:
    void rebuild();
    QCoro::Task<> _selectBranch(QString branchId);
    QCoro::Task<> _logout();

    EntryBranding *_branding = nullptr;
    bool _autoSelectRunning = false;
};
