/*
 * Holds the fallback id and the German messages for moving items, as plain functions without
 * state. The wording depends on whether the move is a split or a transfer.
 */
#include "features/order/move_rules.h"

namespace MoveRules {

QString staffId(const AsyncValue<AuthState> &auth) {
    // Loaded auth data may still hold no user, so both are checked before the id is read.
    if (auth.hasData() && auth.data->user)
        return auth.data->user->id;
    return QStringLiteral("/staff/unknown");
}

QString moveRunningText() { return QStringLiteral("Die Artikel werden noch umgebucht – bitte warten."); }

QString failurePrefix(Move move) {
    return move == Move::split ? QStringLiteral("Fehler beim Splitten: ") : QStringLiteral("Fehler beim Umbuchen: ");
}

// One arg() call fills both places in the text, because it replaces every occurrence of %1.
QString unknownOutcomeHint(Move move, const QString &targetSeatName) {
    if (move == Move::split)
        return QStringLiteral("Keine eindeutige Antwort vom Server. Die Artikel wurden eventuell trotzdem "
                              "zu %1 verschoben. Der Warenkorb dieses Tisches wird neu geladen – bitte hier und an "
                              "%1 prüfen, bevor Sie erneut splitten.")
            .arg(targetSeatName);
    return QStringLiteral("Keine eindeutige Antwort vom Server. Der Warenkorb wurde eventuell trotzdem zu "
                          "%1 umgebucht. Er wird für diesen Tisch neu geladen – bitte hier und an %1 prüfen, bevor "
                          "Sie erneut umbuchen.")
        .arg(targetSeatName);
}

} // namespace MoveRules
