#pragma once

#include "core/auth/models/staff_member.h"
#include "core/utils/async_value.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AuthStateProvider;
class StaffProvider;

using CurrentStaff = std::optional<StaffMember>;

// Whom a cart or a slip names when the current staff member cannot be read and nobody else is
// named in their place.
inline const QString unknownStaffName = QStringLiteral("POS User");

// The staff member selected in the session as the rest of the app sees it: none while the
// session loads or while no branch and staff are selected; the member of the branch's staff list
// with the selected id; or, when the list lacks that id, a placeholder "Unknown" "User" that
// still carries the id. Fails with the staff list's error. Follows the session and the list.
class CurrentStaffProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppServices")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasStaff READ hasStaff NOTIFY changed)
    Q_PROPERTY(QString staffId READ staffId NOTIFY changed)
    Q_PROPERTY(QString fullName READ fullName NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    CurrentStaffProvider(AuthStateProvider &session, StaffProvider &staff, QObject *parent = nullptr);

    // The value now (loading while the staff list of the selection is being fetched).
    const AsyncValue<CurrentStaff> &value() const { return _value; }
    // Waits for the staff list where needed; rethrows its failure.
    QCoro::Task<CurrentStaff> read();

    static StaffMember placeholder(const QString &staffId);

    bool loading() const { return _value.isLoading; }
    bool hasStaff() const { return _value.data && _value.data->has_value(); }
    QString staffId() const { return hasStaff() ? (*_value.data)->id : QString(); }
    QString fullName() const { return hasStaff() ? (*_value.data)->fullName() : QString(); }
    QString initials() const { return hasStaff() ? (*_value.data)->initials() : QString(); }
    QString errorText() const { return _value.errorText; }

signals:
    void changed();

private:
    struct Selection {
        QString branchId;
        QString staffId;
    };
    std::optional<Selection> selection() const;
    void recompute();
    QCoro::Task<> settle(quint64 generation);

    AuthStateProvider &_session;
    StaffProvider &_staff;
    AsyncValue<CurrentStaff> _value;
    quint64 _generation = 0;
};
