#pragma once

#include "core/auth/models/staff_member.h"
#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "shared/entry/entry_branding.h"

// The staff selection of the selected branch: who works at this till today. A member with a POS
// PIN confirms it on the keypad first. The PINs stay here: QML sees names and initials only.
class StaffSelectionScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sessionLoading READ sessionLoading NOTIFY changed)
    Q_PROPERTY(QString sessionError READ sessionError NOTIFY changed)
    Q_PROPERTY(bool hasBranch READ hasBranch NOTIFY changed)
    Q_PROPERTY(bool staffLoading READ staffLoading NOTIFY changed)
    Q_PROPERTY(QString staffError READ staffError NOTIFY changed)
    Q_PROPERTY(QVariantList staff READ staff NOTIFY changed)
    Q_PROPERTY(int staffCount READ staffCount NOTIFY changed)
    Q_PROPERTY(bool severalBranches READ severalBranches NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(EntryBranding *branding READ branding NOTIFY changed)
public:
    explicit StaffSelectionScreenState(QObject *parent = nullptr);

    bool sessionLoading() const;
    QString sessionError() const;
    bool hasBranch() const { return selectedBranchId().has_value(); }
    bool staffLoading() const;
    QString staffError() const;
    // {"id", "firstName", "lastName", "initials", "fullName"} per member, in the reply's order.
    QVariantList staff() const;
    int staffCount() const { return static_cast<int>(members().size()); }
    bool severalBranches() const;
    // The company's name, or "Kelvarion POS".
    QString title() const;
    EntryBranding *branding() const { return _branding; }

    // Layout rules of the screen, as pure functions of the widths.
    Q_INVOKABLE static bool isCompact(qreal screenWidth) { return screenWidth < 600; }
    Q_INVOKABLE static int staffColumns(qreal cardWidth) { return cardWidth < 430 ? 2 : cardWidth < 640 ? 3 : 4; }
    Q_INVOKABLE static QColor avatarColor(int index);

    // A tap on a staff tile.
    Q_INVOKABLE void selectStaff(const QString &staffId);
    Q_INVOKABLE void changeBranch();
    Q_INVOKABLE void logout();

signals:
    void changed();

protected:
    void start() override;

private:
    std::optional<QString> selectedBranchId() const;
    QList<StaffMember> members() const;
    void rebuild();
    QCoro::Task<> _selectStaff(StaffMember member);
    QCoro::Task<> _changeBranch();
    QCoro::Task<> _logout();

    EntryBranding *_branding = nullptr;
    QString _watchedBranch;
    bool _leavingForBranchSelection = false;
};
