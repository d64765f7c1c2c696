#pragma once

#include <QString>

// One printer installed in the system, as discovery reported it.
struct UsbPrinterDevice {
    QString name;       // the key of every lookup, spooler call and stored preference
    QString driverName; // empty when not reported
    QString portName;   // empty when not reported

    QString toString() const { return name + QStringLiteral(" (") + portName + QLatin1Char(')'); }
    bool operator==(const UsbPrinterDevice &) const = default;
};
