#pragma once

#include "core/models/closing_data.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class AppServices;

// The day closing's receipt ("TAGESABSCHLUSS", never with tips) on the first printer the
// station's printer selection offers, the branch details giving its name and backend printer.
// Both never throw: none when the receipt went out, otherwise the message to show.
namespace TurnoverReceiptPrinting {

inline const QString loadFailedPrefix = QStringLiteral("Fehler beim Laden des Abschlusses: ");

QCoro::Task<std::optional<QString>> print(AppServices &app, QString branchId, ClosingData closing);
// A stored closing, loaded anew past the cache so that the paper shows what the backend holds
// now ("Fehler beim Laden des Abschlusses: …" when it cannot be read).
QCoro::Task<std::optional<QString>> printStored(AppServices &app, QString branchId, QString turnoverId);

} // namespace TurnoverReceiptPrinting
