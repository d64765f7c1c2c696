/*
 * Turns encoded image bytes into a grey picture no wider than the receipt allows. The steps build
 * on each other: decode, shrink, flatten onto white, then drop the colour. A failed decode ends it
 * with no image.
 */
#include "core/services/printing/receipt_logo.h"

#include "core/utils/log.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtMath>
#include <algorithm>

std::optional<QImage> prepareReceiptLogo(const QByteArray &bytes) {
    const QString component = QStringLiteral("PrinterService");
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer); // format recognised from the content
    QImage image = reader.read();
    if (image.isNull()) {
        Log::line(component, QStringLiteral("Failed to decode logo image"));
        return std::nullopt;
    }
    if (image.width() > receiptLogoMaxWidth) {
        // The height keeps the proportions but never falls below 1: 800x200 becomes 384x96, while
        // 2000x1 would round to a height of 0 and leave an empty image.
        const int height =
            std::max(1, qRound(double(image.height()) * receiptLogoMaxWidth / image.width()));
        image = image.scaled(receiptLogoMaxWidth, height, Qt::IgnoreAspectRatio,
                             Qt::FastTransformation);
    }
    if (image.hasAlphaChannel()) {
        // Paper is white: transparent pixels are often stored as transparent black and would
        // otherwise print as a black block.
        QImage onWhite(image.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, image);
        painter.end();
        image = onWhite;
    }
    // Grayscale8 has no alpha channel, so transparency must be resolved before this conversion.
    image = image.convertToFormat(QImage::Format_Grayscale8);
    Log::line(component, QStringLiteral("Logo prepared: %1x%2").arg(image.width()).arg(image.height()));
    return image;
}
