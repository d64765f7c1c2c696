#pragma once

#include <QJsonObject>
#include <QString>
#include <cmath>

// Small readings of the demo state that several route files share.

// The last segment of a path id: "/branch/b1" and "b1" are both "b1".
inline QString demoIdKey(const QString &id) { return id.section(QLatin1Char('/'), -1); }

// A seat id without its "/seat/" prefix.
inline QString demoSeatKey(const QString &seatId) {
    const QString prefix = QStringLiteral("/seat/");
    return seatId.startsWith(prefix) ? seatId.mid(prefix.size()) : seatId;
}

// An amount rounded to whole cents.
inline double demoCents(double amount) { return std::round(amount * 100.0) / 100.0; }

inline QString demoText(const QJsonObject &object, const char *key) {
    return object.value(QLatin1String(key)).toString();
}
