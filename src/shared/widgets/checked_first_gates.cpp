#include "shared/widgets/checked_first_gates.h"

#include "core/app_services.h"

#include <algorithm>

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

bool CheckedFirstGates::isSending(const QString &key) const {
    const QSet<quint64> open = _open.value(key);
    return std::any_of(open.cbegin(), open.cend(), [this](quint64 send) { return _running.contains(send); });
}

quint64 CheckedFirstGates::begin(const QString &key) {
    _open[key].insert(++_lastSend);
    _running.insert(_lastSend);
    return _lastSend;
}

bool CheckedFirstGates::settle(const QString &key, quint64 send) {
    _running.remove(send);
    if (const auto held = _holds.constFind(key); held != _holds.cend() && held->send == send)
        _holds.erase(held);
    const auto found = _open.find(key);
    if (found == _open.end())
        return false;
    const bool wasOpen = found->remove(send);
    if (found->isEmpty())
        _open.erase(found);
    return wasOpen;
}

void CheckedFirstGates::hold(const QString &key, Hold hold) { _holds.insert(key, std::move(hold)); }

std::optional<CheckedFirstGates::Hold> CheckedFirstGates::holdAt(const QString &key, const QDateTime &now) const {
    const auto held = _holds.constFind(key);
    if (held == _holds.cend() || now >= held->until || !_open.value(key).contains(held->send))
        return std::nullopt;
    return *held;
}

void CheckedFirstGates::checked(const QString &key) {
    const auto found = _open.find(key);
    if (found == _open.end())
        return;
    found->removeIf([this](quint64 send) { return !_running.contains(send); });
    if (found->isEmpty())
        _open.erase(found);
}
