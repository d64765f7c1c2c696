#include "core/services/unsettled_moves.h"

#include "core/services/unsettled_requests.h"
#include "core/utils/ids.h"

namespace {
const QString unsettledMovesPrefix = QStringLiteral("move|");
} // namespace

void UnsettledMoves::follow(UnsettledRequests &record) {
    _record = &record;
    connect(&record, &UnsettledRequests::changed, this, &UnsettledMoves::entryChanged);
}

QString UnsettledMoves::keyOf(const QString &branch, const QString &seat) {
    return Ids::branchKey(branch) + QLatin1Char('/') + Ids::branchKey(seat);
}

QString UnsettledMoves::entryKeyOf(const QString &branch, const QString &sourceSeat, const QString &targetSeat) {
    // Each part is a last segment: it holds no '/', so the key splits back into its three parts.
    return unsettledMovesPrefix + keyOf(branch, sourceSeat) + QLatin1Char('/') + Ids::branchKey(targetSeat);
}

QStringList UnsettledMoves::seatKeysOf(const QString &entryKey) {
    if (!entryKey.startsWith(unsettledMovesPrefix))
        return {};
    const QStringList parts = entryKey.mid(unsettledMovesPrefix.size()).split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    return {keyOf(parts[0], parts[1]), keyOf(parts[0], parts[2])};
}

std::optional<UnsettledRequest> UnsettledMoves::move(const QString &branch, const QString &seat) const {
    if (!_record)
        return std::nullopt;
    const QString seatKey = keyOf(branch, seat);
    const QList<UnsettledRequest> found = _record->entries([&seatKey](const UnsettledRequest &entry) {
        return entry.kind == UnsettledKind::move && entry.holds() && seatKeysOf(entry.key).contains(seatKey);
    });
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

bool UnsettledMoves::isUnsettled(const QString &branch, const QString &seat) const {
    return move(branch, seat).has_value();
}

QString UnsettledMoves::waitText(const QString &branch, const QString &seat) const {
    const std::optional<UnsettledRequest> found = move(branch, seat);
    return found ? found->waitText : QString();
}

void UnsettledMoves::entryChanged(const QString &entryKey) {
    const QStringList seats = seatKeysOf(entryKey);
    if (seats.size() != 2)
        return;
    emit seatChanged(seats[0]);
    if (seats[1] != seats[0])
        emit seatChanged(seats[1]);
}
