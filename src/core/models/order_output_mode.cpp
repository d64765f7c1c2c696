/*
 * Turns a branch's stored mode and its monitor switch into yes-or-no answers about slips and
 * monitor. The checkout road and the indicator build on effective, which normalizes the mode and
 * fills in a missing one; the order screen road and monitorSwitchedOff read the stored text
 * themselves.
 */
#include "core/models/order_output_mode.h"

namespace OrderOutputMode {
namespace {
bool leftToTheMonitor(const QString &mode) {
    return mode == QLatin1String("monitor") || mode == QLatin1String("monitor-only");
}
} // namespace

QString effective(const POSSettings &settings) {
    const QString mode = settings.orderOutputMode.value_or(QString()).trimmed().toLower();
    if (!mode.isEmpty())
        return mode;
    return settings.monitorEnabled ? QStringLiteral("monitor-only") : QStringLiteral("printer-only");
}

bool printsSlips(const POSSettings &settings, SlipRoad road) {
    if (road == SlipRoad::afterPayment)
        return !leftToTheMonitor(effective(settings));
    if (!settings.orderOutputMode)
        return !settings.monitorEnabled;
    // Without trimming, " monitor-only " matches neither name and prints here, while the
    // afterPayment road trims it and does not print.
    return !leftToTheMonitor(settings.orderOutputMode->toLower());
}

bool showsMonitor(const POSSettings *settings) {
    if (!settings)
        return false;
    const QString mode = effective(*settings);
    return leftToTheMonitor(mode) || mode == QLatin1String("both");
}

bool monitorSwitchedOff(const POSSettings &settings) {
    return settings.orderOutputMode == QStringLiteral("printer-only");
}

} // namespace OrderOutputMode
