#pragma once

#include "core/platform/image_picker.h"

// The desktop's picker: the gallery is a file dialog for image files; the camera is a capture
// window with a live preview on the first rear camera (or the default one). Without a camera the
// camera source fails with "Keine Kamera gefunden".
class QtImagePicker final : public ImagePicker {
public:
    QCoro::Task<std::optional<QImage>> pickImage(Source source) override;

private:
    static QCoro::Task<std::optional<QImage>> pickFile();
    static QCoro::Task<std::optional<QImage>> capturePhoto();
};
