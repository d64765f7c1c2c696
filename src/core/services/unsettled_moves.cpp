#include "core/services/unsettled_moves.h"

#include "core/utils/recheck_timers.h"
#include "core/utils/ids.h"

QString UnsettledMoves::keyOf(const QString &branch, const QString &seat) {
    return Ids::branchKey(branch) + QLatin1Char('/') + Ids::branchKey(seat);
}

QString UnsettledMoves::waitText(const Move &move) {
    return QStringLiteral("Umbuchen zu %1 wird noch geprüft – bitte bis %2 Uhr warten")
        .arg(move.targetLabel, RecheckTimers::clockText(move.until));
}

bool UnsettledMoves::isUnsettled(const QString &branch, const QString &seat) const {
    return _unsettled.contains(keyOf(branch, seat));
}

std::optional<UnsettledMoves::Move> UnsettledMoves::move(const QString &branch, const QString &seat) const {
    const auto it = _unsettled.constFind(keyOf(branch, seat));
    if (it == _unsettled.cend())
        return std::nullopt;
    return *it;
}

QString UnsettledMoves::waitText(const QString &branch, const QString &seat) const {
    const std::optional<Move> found = move(branch, seat);
    return found ? waitText(*found) : QString();
}

void UnsettledMoves::markUnsettled(const QString &branch, const QString &seat, Move move) {
    const QString key = keyOf(branch, seat);
    _unsettled.insert(key, std::move(move));
    emit seatChanged(key);
}

void UnsettledMoves::markSettled(const QString &branch, const QString &seat) {
    const QString key = keyOf(branch, seat);
    if (_unsettled.remove(key) > 0)
        emit seatChanged(key);
}
