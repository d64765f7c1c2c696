/*
 * Stores and finds finished logo rasters in one hash. Inserting again under the same source and
 * width replaces the earlier raster.
 */
#include "core/services/printing/receipt_logo_cache.h"

// The number contains no space, so the first space ends it and two different pairs cannot share a
// key: 384 and "dev" give "384 dev".
QString ReceiptLogoCache::keyOf(const QString &source, int width) {
    return QString::number(width) + QLatin1Char(' ') + source;
}

std::optional<LogoRaster> ReceiptLogoCache::find(const QString &source, int width) const {
    const auto it = _rasters.constFind(keyOf(source, width));
    if (it == _rasters.constEnd())
        return std::nullopt;
    return *it;
}

void ReceiptLogoCache::insert(const QString &source, int width, const LogoRaster &raster) {
    _rasters.insert(keyOf(source, width), raster);
}
