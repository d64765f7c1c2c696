#include "core/services/unsettled_moves.h"

#include "core/utils/ids.h"

namespace {
const QString unsettledMovesPrefix = QStringLiteral("move|");
} // namespace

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
