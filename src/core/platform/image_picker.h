#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>
#include <optional>
#include <stdexcept>

// A picker failed (no camera, an unreadable file, a refused device). Its text is shown to the
// user after "Fehler beim Auswählen: " or "Fehler beim Aufnehmen: ".
class ImagePickerError : public std::runtime_error {
public:
    explicit ImagePickerError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// One image from the gallery (a file the user chooses) or from the camera. None when the user
// cancels; throws ImagePickerError when picking fails.
class ImagePicker {
public:
    enum class Source { gallery, camera };

    virtual ~ImagePicker() = default;
    virtual QCoro::Task<std::optional<QImage>> pickImage(Source source) = 0;

    // Reads an image file, turned as its EXIF orientation says; throws ImagePickerError.
    static QImage loadImageFile(const QString &path);
};

// How a picked image is sent: scaled down (never up) to fit `maxSide` in width and height,
// transparent parts laid on white, encoded as JPEG of the given quality.
struct JpegUploadOptions {
    int maxSide = 1920;
    int quality = 85;
};
QByteArray encodeJpegForUpload(const QImage &image, JpegUploadOptions options = {});
