/*
 * Reads a picked image file upright and turns an image into JPEG bytes small enough to send. The
 * two steps are independent: the encoder takes any QImage, shrinks it if needed, flattens it onto
 * white and writes it to memory. Both report failure by throwing ImagePickerError, so neither
 * returns a null image or bytes from a failed write.
 */
#include "core/platform/image_picker.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

QImage ImagePicker::loadImageFile(const QString &path) {
    QImageReader reader(path);
    reader.setAutoTransform(true); // photos from phones are stored sideways with an EXIF turn
    QImage image = reader.read();
    if (image.isNull())
        throw ImagePickerError(QStringLiteral("Bild konnte nicht gelesen werden (%1)").arg(reader.errorString()));
    return image;
}

QByteArray encodeJpegForUpload(const QImage &image, JpegUploadOptions options) {
    if (image.isNull())
        throw ImagePickerError(QStringLiteral("Leeres Bild"));
    QImage scaled = image;
    // With maxSide 1920, a 4000x3000 image becomes 1920x1440, while 800x600 stays as it is.
    if (image.width() > options.maxSide || image.height() > options.maxSide)
        scaled = image.scaled(options.maxSide, options.maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency: without a white ground, transparent parts would turn black.
    QImage opaque(scaled.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        // The inner block ends the painter, and with it all painting on `opaque`, before the
        // writer reads the image.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, scaled);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(options.quality);
    if (!writer.write(opaque))
        throw ImagePickerError(QStringLiteral("Bild konnte nicht umgewandelt werden (%1)").arg(writer.errorString()));
    return jpeg;
}
