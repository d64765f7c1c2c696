#pragma once

#include <QByteArray>
#include <QImage>

// A logo as the printer's raster command takes it: one bit per dot, set for black, rows padded
// with white to whole bytes. Made once per logo, so a receipt only copies the bytes.
struct LogoRaster {
    int width = 0;  // dots
    int height = 0; // rows
    QByteArray bits;

    int bytesPerRow() const { return (width + 7) / 8; }
    bool isNull() const { return width <= 0 || height <= 0; }
};

// Black where the grey value of a pixel is below 128; alpha plays no part.
LogoRaster rasterizeLogo(const QImage &image);
