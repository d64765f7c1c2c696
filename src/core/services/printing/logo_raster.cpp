/*
 * Converts an image into one-bit rows, top to bottom, starting from all-white dots and setting
 * only the dark ones.
 */
#include "core/services/printing/logo_raster.h"

LogoRaster rasterizeLogo(const QImage &image) {
    LogoRaster raster;
    if (image.isNull())
        return raster;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    raster.width = pixels.width();
    raster.height = pixels.height();
    const int bytesPerRow = raster.bytesPerRow();
    raster.bits = QByteArray(qsizetype(bytesPerRow) * raster.height, '\0');
    char *bits = raster.bits.data();
    for (int y = 0; y < raster.height; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        char *rowBytes = bits + qsizetype(y) * bytesPerRow;
        for (int x = 0; x < raster.width; ++x) {
            // The leftmost dot is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1 of the
            // row.
            if (qGray(row[x]) < 128)
                rowBytes[x / 8] = char(uchar(rowBytes[x / 8]) | (0x80 >> (x % 8)));
        }
    }
    return raster;
}
