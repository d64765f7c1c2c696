#pragma once

#include "core/services/unsettled_closures.h"

#include <QDateTime>
#include <QString>

// What the creation of a shift closure tells staff. A failure is the prefix and the error's text;
// a creation whose reply leaves open whether the backend stored the closure is the prefix and the
// hint, which says when the till looks for it itself. Until then the create button only says
// until when to wait.
namespace ShiftClosureTexts {

inline const QString created = QStringLiteral("Zwischenabschluss erstellt");
inline const QString createFailedPrefix = QStringLiteral("Fehler beim Erstellen: ");
// The till could not write down the closure before sending it: nothing is sent.
inline const QString notWritten =
    QStringLiteral("Die Kasse konnte sich den Zwischenabschluss nicht merken (Speicher nicht beschreibbar). Es wurde "
                   "nichts erstellt.");
// `recheckTime` as "14:02:05".
inline QString mayHaveHappened(const QString &recheckTime) {
    return QStringLiteral("Der Zwischenabschluss wurde eventuell trotzdem erstellt. Um %1 Uhr sieht die Kasse selbst "
                          "in den Zwischenabschlüssen nach und meldet, was sie findet; bis dahin wird kein weiterer "
                          "erstellt.")
        .arg(recheckTime);
}
// What the create button says while the last creation is on its way or being checked; `until`
// invalid while it is on its way.
inline QString held(const QDateTime &until, const QDateTime &now) {
    return UnsettledClosures::heldText(QStringLiteral("Zwischenabschluss"), until, now);
}

} // namespace ShiftClosureTexts
