#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// BCD packing of decimal text, two digits per byte, high nibble first. The text is padded on the
// left with "0" to `digitCount` (even); a longer text is not cut, only its first `digitCount`
// characters are used. A character that is not 0-9 among them throws ZvtError (whose text does
// not repeat the value: it may be the terminal password).
QByteArray zvtPackBcd(const QString &digits, int digitCount);

// The largest amount in cents that twelve BCD digits hold.
inline constexpr qint64 zvtMaxAmountCents = 999'999'999'999;

// An amount in cents as the six bytes of a sale: 1234 -> 00 00 00 00 12 34. Throws ZvtError for
// a negative amount or one above zvtMaxAmountCents (cutting it would charge another amount).
QByteArray zvtAmountBcd(qint64 cents);

// The currency code 978 (euro) as the two bytes 09 78.
QByteArray zvtEuroCurrencyCode();
