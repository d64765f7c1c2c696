#pragma once

#include "core/services/printing/logo_raster.h"

#include <QHash>
#include <QString>
#include <optional>

// Receipt logos ready for the printer, by logo source (its address, or "dev") and width, kept for
// the run: fetching, decoding and rasterising the same logo for every receipt cost more than the
// rest of the receipt. Only logos that made it onto paper are kept, so a failed fetch is tried
// again on the next receipt. Cleared on a change of server: another tenant prints its own logo.
class ReceiptLogoCache {
public:
    std::optional<LogoRaster> find(const QString &source, int width) const;
    void insert(const QString &source, int width, const LogoRaster &raster);
    void clear() { _rasters.clear(); }
    qsizetype size() const { return _rasters.size(); }

private:
    static QString keyOf(const QString &source, int width);
    QHash<QString, LogoRaster> _rasters;
};
