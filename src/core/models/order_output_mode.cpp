#include "core/models/order_output_mode.h"

namespace OrderOutputMode {

QString effective(const POSSettings &settings) {
    const QString mode = settings.orderOutputMode.value_or(QString()).trimmed().toLower();
    if (!mode.isEmpty())
        return mode;
    return settings.monitorEnabled ? QStringLiteral("monitor-only") : QStringLiteral("printer-only");
}

bool printsSlips(const POSSettings &settings, ModeReading reading) {
    if (reading == ModeReading::asStored && !settings.orderOutputMode)
        return !settings.monitorEnabled;
    const QString mode =
        reading == ModeReading::asStored ? settings.orderOutputMode->toLower() : effective(settings);
    return mode != QLatin1String("monitor") && mode != QLatin1String("monitor-only");
}

} // namespace OrderOutputMode
