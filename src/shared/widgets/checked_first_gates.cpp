/*
 * Joins the record's entry for a form and place with what this run remembers in memory. `keyOf`
 * builds the key under which both are looked up, and `sending` and `ended` bracket a request while
 * it runs.
 */
#include "shared/widgets/checked_first_gates.h"

#include "core/app_services.h"
#include "core/services/unsettled_requests.h"

CheckedFirstGates::CheckedFirstGates(UnsettledRequests &record, QObject *parent) : QObject(parent), _record(record) {}

CheckedFirstGates &CheckedFirstGates::of(AppServices &app) {
    // A child of the services: it lives as long as the run's services and no screen owns it.
    if (auto *gates = app.findChild<CheckedFirstGates *>(QString(), Qt::FindDirectChildrenOnly))
        return *gates;
    // The parent owns the new object and is also where the next call finds it.
    return *new CheckedFirstGates(app.unsettledRequests(), &app);
}

QString CheckedFirstGates::keyOf(const QString &form, const QString &branchId, const QString &seatId) {
    // Only the part after the last slash counts: "expense", "/branch/mitte" and "/seat/3" give
    // "expense|mitte|3".
    QString key = form + QLatin1Char('|') + branchId.section(QLatin1Char('/'), -1);
    if (!seatId.isEmpty())
        key += QLatin1Char('|') + seatId.section(QLatin1Char('/'), -1);
    return key;
}

bool CheckedFirstGates::isOpen(const QString &key) const { return _record.find(key).has_value(); }

bool CheckedFirstGates::isSending(const QString &key) const {
    const std::optional<UnsettledRequest> entry = _record.find(key);
    return entry && entry->state == UnsettledRequest::State::sending &&
           _running.contains(entry->detailText("send"));
}

void CheckedFirstGates::sending(const QString &send) {
    _running.insert(send);
    _sentHere.insert(send);
}

void CheckedFirstGates::found(const QString &key, const QString &text) { _found.insert(key, Found{++_foundCount, text}); }

std::optional<QString> CheckedFirstGates::foundSince(const QString &key, quint64 count) const {
    const auto found = _found.constFind(key);
    // A question that remembered count 3 is told of find 4 but not of find 3, which was there
    // before it was asked.
    if (found == _found.cend() || found->count <= count)
        return std::nullopt;
    return found->text;
}
