#pragma once

#include <QString>

// What the creation of a shift closure tells staff. A failure is the prefix and the error's text;
// a creation whose reply leaves open whether the backend stored the closure is the prefix and the
// hint (the list of shift closures is loaded anew before the button can be used again).
namespace ShiftClosureTexts {

inline const QString created = QStringLiteral("Zwischenabschluss erstellt");
inline const QString createFailedPrefix = QStringLiteral("Fehler beim Erstellen: ");
inline const QString mayHaveHappened =
    QStringLiteral("Der Zwischenabschluss wurde eventuell trotzdem erstellt. Die Zwischenabschlüsse werden neu "
                   "geladen: bitte zuerst in der Liste prüfen, ob er dort erscheint, bevor Sie ihn erneut "
                   "erstellen.");

} // namespace ShiftClosureTexts
