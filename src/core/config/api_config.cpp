#include "core/config/api_config.h"

QString ApiConfig::baseUrl() const {
    // Decided anew on each call; no copy of the address is kept that could go stale.
    if (customServerUrl && !customServerUrl->isEmpty() &&
        *customServerUrl != QLatin1String("__DEV_MODE__"))
        return *customServerUrl;
    return _developmentServerUrl;
}
