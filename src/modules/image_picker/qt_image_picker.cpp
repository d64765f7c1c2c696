/*
 * Gets one picture, either from a file dialog or from a camera window, and gives it to the
 * awaiting caller. Both ways open their dialog without blocking, wait for its finished signal and
 * then read the outcome from the dialog object. Cancelling yields no value, while a missing or
 * failing camera throws ImagePickerError. The camera window keeps its image and error text as
 * members so that they can be read after it has closed.
 */
#include "modules/image_picker/qt_image_picker.h"

#include "core/utils/signal_wait.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// A window with the camera's live picture, "Aufnehmen" and "Abbrechen". Accepted with the
// captured image; rejected with an error text when the camera fails.
class CameraCaptureDialog : public QDialog {
public:
    explicit CameraCaptureDialog(const QCameraDevice &device) : _camera(device) {
        setWindowTitle(QStringLiteral("Foto aufnehmen"));
        setModal(true);
        _preview.setMinimumSize(640, 480);
        _preview.setAlignment(Qt::AlignCenter);
        _preview.setText(QStringLiteral("Kamera wird gestartet..."));
        auto *take = new QPushButton(QStringLiteral("Aufnehmen"));
        auto *cancel = new QPushButton(QStringLiteral("Abbrechen"));
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        buttons->addWidget(take);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(&_preview, 1);
        layout->addLayout(buttons);

        // The session feeds the camera to both the still capture and the sink; the sink's frames
        // are painted into the label by the handler below.
        _session.setCamera(&_camera);
        _session.setImageCapture(&_capture);
        _session.setVideoSink(&_sink);
        connect(&_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            const QImage image = frame.toImage();
            // A frame that cannot be converted leaves the previous picture standing. The scaling
            // keeps the proportions: a 1280 x 720 frame in a 640 x 480 label becomes 640 x 360.
            if (!image.isNull())
                _preview.setPixmap(QPixmap::fromImage(image.scaled(_preview.size(), Qt::KeepAspectRatio)));
        });
        connect(&_capture, &QImageCapture::imageCaptured, this, [this](int, const QImage &image) {
            // Stored before accept(), because accepting emits finished, after which capturePhoto()
            // reads the image.
            _image = image;
            accept();
        });
        connect(&_capture, &QImageCapture::errorOccurred, this,
                [this](int, QImageCapture::Error, const QString &text) { fail(text); });
        connect(&_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) { fail(text); });
        connect(take, &QPushButton::clicked, this, [this] {
            // A click while the camera is not ready does nothing, and the window stays open.
            if (_capture.isReadyForCapture())
                _capture.capture();
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Started last, so that the first frame or an early error already finds its handler
        // connected.
        _camera.start();
    }
    ~CameraCaptureDialog() override { _camera.stop(); }

    QImage image() const { return _image; }
    QString errorText() const { return _error; }

private:
    // The text must not stay empty: capturePhoto() tells a failure from a cancel by it, as both
    // reject the dialog.
    void fail(const QString &text) {
        _error = text.isEmpty() ? QStringLiteral("Kamerafehler") : text;
        reject();
    }

    QCamera _camera;
    QImageCapture _capture;
    QVideoSink _sink;
    // Declared after the camera, capture and sink, so it is destroyed before the objects it refers
    // to.
    QMediaCaptureSession _session;
    // The layout makes this member a child of the dialog. It is destroyed before the QDialog base
    // and so has left the child list when the base deletes its children.
    QLabel _preview;
    QImage _image;
    QString _error;
};

// The first rear camera wins, even behind a front camera in the list; if none reports that
// position, the system default is taken.
QCameraDevice preferredCamera() {
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    for (const QCameraDevice &camera : cameras) {
        if (camera.position() == QCameraDevice::BackFace)
            return camera;
    }
    return QMediaDevices::defaultVideoInput();
}

} // namespace

QCoro::Task<std::optional<QImage>> QtImagePicker::pickImage(Source source) {
    return source == Source::camera ? capturePhoto() : pickFile();
}

QCoro::Task<std::optional<QImage>> QtImagePicker::pickFile() {
    LaterDeleted<QFileDialog> dialog(new QFileDialog(nullptr, QStringLiteral("Beleg-Foto auswählen"),
                                                     QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                                     QStringLiteral("Bilder (*.jpg *.jpeg *.png *.webp *.bmp *.gif)")));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->open();
    co_await nextSignal(dialog.get(), std::nullopt, &QDialog::finished);
    const QStringList files = dialog->selectedFiles();
    // Both a cancelled dialog and an empty selection count as no picture.
    if (dialog->result() != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return loadImageFile(files.first());
}

QCoro::Task<std::optional<QImage>> QtImagePicker::capturePhoto() {
    if (QMediaDevices::videoInputs().isEmpty())
        throw ImagePickerError(QStringLiteral("Keine Kamera gefunden"));
    LaterDeleted<CameraCaptureDialog> dialog(new CameraCaptureDialog(preferredCamera()));
    dialog->open();
    co_await nextSignal(dialog.get(), std::nullopt, &QDialog::finished);
    // Checked before the result, since a failure also ends as rejected and would otherwise pass
    // for a cancel.
    if (!dialog->errorText().isEmpty())
        throw ImagePickerError(dialog->errorText());
    if (dialog->result() != QDialog::Accepted || dialog->image().isNull())
        co_return std::nullopt;
    co_return dialog->image();
}
