#pragma once

#include <QString>

// What the two table pickers (the order screen's seat picker and the table map's transfer dialog)
// share: the group of seats without a known section, the group order, the name search and the
// grid's columns by window width.
namespace SeatGridRules {

// The group of seats whose section the map data does not know; always listed first.
inline const QString mainAreaName = QStringLiteral("Hauptbereich");
// Below this window width a picker fills most of the window and shows fewer columns.
inline constexpr double narrowBelowWidth = 600;

bool isNarrow(double windowWidth);
// 4 columns on a narrow window, 6 otherwise.
int columnsFor(double windowWidth);

// "Hauptbereich" before every other group, the others in UTF-16 code-unit order (no locale, so
// upper case comes before lower case).
bool groupComesBefore(const QString &a, const QString &b);

// Whether a seat's name holds the search text, both lower-cased, the text as typed (no
// trimming); an empty search finds every seat.
bool nameMatches(const QString &name, const QString &search);

} // namespace SeatGridRules
