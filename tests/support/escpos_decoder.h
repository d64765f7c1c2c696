#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// Reads an ESC/POS job back into what the paper shows, so assertions read like the printout.
// One entry per printed line or command:
//   "<init>", "<pc858>"                 reset and code table
//   "Mitarbeiter: Anna"                  a text line in the default style (left, normal, not bold)
//   "{C B 2x2} Gasthaus Zur Linde"       a styled line: C/R alignment, B bold, WxH size
//   "<feed 1>", "<cut>"                  ESC d n; five LF and the full cut
//   "<image 384x192>"                    a raster image, width in dots
//   "<qr 3 H> data"                      a QR code with module size and error level
//   "<? 1B 70>"                          anything this decoder does not know
// The style is the printer's: raw ESC a commands count as much as the generator's.
QStringList decodeEscPosJob(const QByteArray &job);

// The raster images of a job (GS v 0): bytes per row, rows and the row data.
struct DecodedRaster {
    int bytesPerRow = 0;
    int rows = 0;
    QByteArray data;
};
QList<DecodedRaster> rasterImagesOf(const QByteArray &job);
