#include "core/models/order_output_mode.h"

namespace OrderOutputMode {

QString effective(const POSSettings &settings) {
    const QString mode = settings.orderOutputMode.value_or(QString()).trimmed().toLower();
    if (!mode.isEmpty())
        return mode;
    return settings.monitorEnabled ? QStringLiteral("monitor-only") : QStringLiteral("printer-only");
}

bool printsSlips(const POSSettings &settings) {
    const QString mode = effective(settings);
    return mode != QLatin1String("monitor") && mode != QLatin1String("monitor-only");
}

} // namespace OrderOutputMode
