#include "core/utils/money.h"

#include <QRegularExpression>
#include <cmath>

namespace Money {

double round(double value, int decimals) {
    // Amounts are rounded to cents all the time (a receipt dozens of times): no pow for those.
    const double factor = decimals == 2 ? 100.0 : std::pow(10.0, decimals);
    // Binary doubles sit just below many halves (2.675 is 2.67499999...): snap the scaled value
    // to 1e-6 first so that a true half rounds away from zero.
    const double scaled = std::round(value * factor * 1e6) / 1e6;
    const double rounded = std::round(scaled) / factor; // std::round: half away from zero
    return rounded == 0.0 ? 0.0 : rounded;               // no -0.0
}

qint64 toCents(double value) { return std::llround(round(value, 2) * 100.0); }

bool sameAmount(double a, double b) { return toCents(a) == toCents(b); }

QString formatNumber(double value, int decimals, bool grouping) {
    const double rounded = round(value, decimals);
    const bool negative = rounded < 0;
    QString digits = QString::number(std::fabs(rounded), 'f', decimals);
    QString integerPart = digits;
    QString fraction;
    if (const qsizetype dot = digits.indexOf(QLatin1Char('.')); dot >= 0) {
        integerPart = digits.left(dot);
        fraction = digits.mid(dot + 1);
    }
    if (grouping) {
        for (qsizetype i = integerPart.size() - 3; i > 0; i -= 3)
            integerPart.insert(i, QLatin1Char('.'));
    }
    QString out = negative ? QStringLiteral("-") : QString();
    out += integerPart;
    if (!fraction.isEmpty())
        out += QLatin1Char(',') + fraction;
    return out;
}

QString formatEuro(double value) { return formatNumber(value, 2) + QStringLiteral(" €"); }

QString formatEuroPoint(double value) {
    return QStringLiteral("€") + QString::number(round(value, 2), 'f', 2);
}

QString formatSignedEuroPoint(double value) {
    const double rounded = round(value, 2);
    if (rounded < 0)
        return QStringLiteral("-€") + QString::number(-rounded, 'f', 2);
    return formatEuroPoint(rounded);
}

std::optional<double> parseInput(const QString &text) {
    static const QRegularExpression plain(QStringLiteral("^-?\\d+([.,]\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!plain.match(trimmed).hasMatch())
        return std::nullopt;
    QString normalised = trimmed;
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace Money
