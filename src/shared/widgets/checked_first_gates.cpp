#include "shared/widgets/checked_first_gates.h"

#include "core/app_services.h"

CheckedFirstGates &CheckedFirstGates::of(AppServices &app) {
    // A child of the services: it lives as long as the run's services and no screen owns it.
    if (auto *gates = app.findChild<CheckedFirstGates *>(QString(), Qt::FindDirectChildrenOnly))
        return *gates;
    return *new CheckedFirstGates(&app);
}

QString CheckedFirstGates::keyOf(const QString &form, const QString &branchId, const QString &seatId) {
    QString key = form + QLatin1Char('|') + branchId.section(QLatin1Char('/'), -1);
    if (!seatId.isEmpty())
        key += QLatin1Char('|') + seatId.section(QLatin1Char('/'), -1);
    return key;
}

quint64 CheckedFirstGates::begin(const QString &key) {
    _open.insert(key, ++_lastSend);
    return _lastSend;
}

void CheckedFirstGates::settle(const QString &key, quint64 send) {
    if (_open.value(key) == send)
        _open.remove(key);
}
