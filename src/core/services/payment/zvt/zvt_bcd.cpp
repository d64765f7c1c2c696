/*
 * Packs digit strings, cent amounts and the euro code into the BCD bytes that the ZVT commands
 * carry.
 */
#include "core/services/payment/zvt/zvt_bcd.h"

#include "core/services/payment/zvt/zvt_error.h"

namespace {

int digitValue(QChar c) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw ZvtError(QStringLiteral("BCD-Wert enthält ein Zeichen, das keine Ziffer ist"));
    return c.unicode() - '0';
}

} // namespace

QByteArray zvtPackBcd(const QString &digits, int digitCount) {
    const QString padded = digits.size() >= digitCount
                               ? digits.left(digitCount)
                               : QString(digitCount - digits.size(), QLatin1Char('0')) + digits;
    QByteArray out;
    out.reserve(digitCount / 2);
    // Each step joins two digits into one byte: "1234" with digitCount 6 is padded to "001234" and
    // becomes 00 12 34.
    for (int i = 0; i + 1 < digitCount; i += 2)
        out.append(char((digitValue(padded[i]) << 4) | digitValue(padded[i + 1])));
    return out;
}

QByteArray zvtAmountBcd(qint64 cents) {
    // Must come before packing: 1000000000000 has 13 digits, and zvtPackBcd would keep the first
    // twelve, turning it into 100000000000.
    if (cents < 0 || cents > zvtMaxAmountCents)
        throw ZvtError(QStringLiteral("Betrag %1 Cent liegt außerhalb dessen, was das Terminal "
                                      "annimmt (0 bis %2)")
                           .arg(cents)
                           .arg(zvtMaxAmountCents));
    return zvtPackBcd(QString::number(cents), 12);
}

QByteArray zvtEuroCurrencyCode() { return QByteArray::fromHex("0978"); }
