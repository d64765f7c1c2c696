#pragma once

#include <QString>

// A table as staff read it in a sentence or title: "Tisch " and the seat's name, unless the name
// already says "Tisch" (a backend that names its seats "Tisch 4" would otherwise read
// "Tisch Tisch 4").
inline QString tableLabel(const QString &seatName) {
    const QString word = QStringLiteral("Tisch");
    const bool named = seatName.startsWith(word, Qt::CaseInsensitive) &&
                       (seatName.size() == word.size() || seatName.at(word.size()).isSpace());
    return named ? seatName : word + QLatin1Char(' ') + seatName;
}
