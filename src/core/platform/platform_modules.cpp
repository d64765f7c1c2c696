/*
 * Makes the platform pieces from their modules and puts a replacement in place when a module
 * cannot be loaded. Bluetooth, print dialog and image picker load their module as soon as they are
 * made; sound waits for the first play. A PlatformModuleMissing from the loader is turned into a
 * German reason, which the replacement keeps and reports each time it is used. Callers therefore
 * get a usable object and need no check for a missing module.
 */
#include "core/platform/platform_modules.h"

#include "core/platform/bluetooth_low_energy.h"
#include "core/platform/image_picker.h"
#include "core/platform/pdf_print_dialog.h"
#include "core/platform/platform_module_interfaces.h"
#include "core/platform/sound_player.h"

const QString PlatformModules::soundModule = QStringLiteral("kelvarion_sound");
const QString PlatformModules::bluetoothModule = QStringLiteral("kelvarion_bluetooth");
const QString PlatformModules::pdfPrintModule = QStringLiteral("kelvarion_pdf_print");
const QString PlatformModules::imagePickerModule = QStringLiteral("kelvarion_image_picker");

namespace {

QString missingModuleText(const QString &piece, const PlatformModuleMissing &missing) {
    return piece + QStringLiteral(" nicht verfügbar: ") + QString::fromStdString(missing.what());
}

// Loads the sound module at the first play, so that a screen that owns a player but never sounds
// loads no media libraries. Without the module every play reports the reason.
class OnDemandSoundPlayer final : public SoundPlayer {
public:
    explicit OnDemandSoundPlayer(PlatformModuleLoader loader) : _loader(std::move(loader)) {}

    // Stopping before the first play has nothing to stop, and must not load the module either.
    void stop() override {
        if (_player)
            _player->stop();
    }

    void play(const QString &asset) override {
        // One attempt is made per player: success fills _player, failure fills _missing. The
        // reason text is never empty, because it starts with the piece's name, so a failed load is
        // not repeated at later plays.
        if (!_player && _missing.isEmpty()) {
            try {
                _player = _loader.load<SoundModule>(PlatformModules::soundModule).makeSoundPlayer();
                // Errors of the module's player are passed on through this object's own
                // reportError(), so whoever listens to the outer player hears them. Capturing
                // `this` relies on the inner player being owned here.
                _player->setErrorHandler([this](const QString &error) { reportError(error); });
            } catch (const PlatformModuleMissing &missing) {
                _missing = missingModuleText(QStringLiteral("Tonausgabe"), missing);
            }
        }
        if (_player)
            _player->play(asset);
        else
            reportError(_missing);
    }

private:
    PlatformModuleLoader _loader;
    std::unique_ptr<SoundPlayer> _player;
    QString _missing;
};

class BluetoothWithoutModule final : public BluetoothLowEnergy {
public:
    explicit BluetoothWithoutModule(QString reason) : _reason(std::move(reason)) {}
    // Answers instead of throwing, so that a caller can ask first and skip the calls below, which
    // all fail.
    QCoro::Task<bool> isSupported() override { co_return false; }
    // Coroutines, so that the error reaches whoever awaits the call, as the module's would.
    QCoro::Task<bool> isAdapterOn() override {
        throw BluetoothUnsupportedError(_reason);
        // Never reached, but a co_return in the body is what makes the function a coroutine;
        // without it the exception would leave the call itself instead of the awaited task.
        co_return false;
    }
    QCoro::Task<> turnOn() override {
        throw BluetoothUnsupportedError(_reason);
        co_return;
    }
    QCoro::Task<> startScan() override {
        throw BluetoothUnsupportedError(_reason);
        co_return;
    }
    QCoro::Task<> stopScan() override {
        throw BluetoothUnsupportedError(_reason);
        co_return;
    }

private:
    QString _reason;
};

class PdfPrintDialogWithoutModule final : public PdfPrintDialog {
public:
    explicit PdfPrintDialogWithoutModule(QString reason) : _reason(std::move(reason)) {}
    QCoro::Task<> printPdf(QByteArray, QString) override {
        // A plain runtime_error, since PdfPrintDialog declares no error type of its own.
        throw std::runtime_error(_reason.toStdString());
        co_return;
    }

private:
    QString _reason;
};

class ImagePickerWithoutModule final : public ImagePicker {
public:
    explicit ImagePickerWithoutModule(QString reason) : _reason(std::move(reason)) {}
    QCoro::Task<std::optional<QImage>> pickImage(Source) override {
        throw ImagePickerError(_reason);
        co_return std::nullopt;
    }

private:
    QString _reason;
};

} // namespace

PlatformModules::PlatformModules(PlatformModuleLoader loader) : _loader(std::move(loader)) {}

std::unique_ptr<SoundPlayer> PlatformModules::makeSoundPlayer() {
    // The player gets its own copy of the loader, so its later load does not depend on this object
    // still existing.
    return std::make_unique<OnDemandSoundPlayer>(_loader);
}

std::unique_ptr<BluetoothLowEnergy> PlatformModules::makeBluetooth() {
    try {
        return _loader.load<BluetoothModule>(bluetoothModule).makeBluetooth();
    } catch (const PlatformModuleMissing &missing) {
        // The failure is not remembered here: the next call tries the module again, and pieces
        // already handed out keep their replacement.
        return std::make_unique<BluetoothWithoutModule>(missingModuleText(QStringLiteral("Bluetooth"), missing));
    }
}

std::unique_ptr<PdfPrintDialog> PlatformModules::makePdfPrintDialog() {
    try {
        return _loader.load<PdfPrintModule>(pdfPrintModule).makePdfPrintDialog();
    } catch (const PlatformModuleMissing &missing) {
        return std::make_unique<PdfPrintDialogWithoutModule>(missingModuleText(QStringLiteral("PDF-Druck"), missing));
    }
}

std::unique_ptr<ImagePicker> PlatformModules::makeImagePicker() {
    try {
        return _loader.load<ImagePickerModule>(imagePickerModule).makeImagePicker();
    } catch (const PlatformModuleMissing &missing) {
        return std::make_unique<ImagePickerWithoutModule>(missingModuleText(QStringLiteral("Bildauswahl"), missing));
    }
}
