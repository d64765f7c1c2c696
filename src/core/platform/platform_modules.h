#pragma once

#include "core/platform/platform_module_loader.h"

#include <memory>

class BluetoothLowEnergy;
class ImagePicker;
class PdfPrintDialog;
class SoundPlayer;

// The platform pieces whose Qt libraries the first screen does not need (sound, Bluetooth, the
// PDF print dialog, the image picker), each made by a module loaded on first use. Without its
// module a piece still exists and says so in German where it is used: the sound player reports
// "Tonausgabe nicht verfügbar: …" to its error handler, Bluetooth answers unsupported, the print
// dialog and the picker fail with their usual error texts. The app never fails to start for it.
class PlatformModules {
public:
    explicit PlatformModules(PlatformModuleLoader loader = PlatformModuleLoader());

    // A player that loads the sound module at its first play.
    std::unique_ptr<SoundPlayer> makeSoundPlayer();
    std::unique_ptr<BluetoothLowEnergy> makeBluetooth();
    std::unique_ptr<PdfPrintDialog> makePdfPrintDialog();
    std::unique_ptr<ImagePicker> makeImagePicker();

    // The module names, for tests and the build.
    static const QString soundModule;
    static const QString bluetoothModule;
    static const QString pdfPrintModule;
    static const QString imagePickerModule;

private:
    PlatformModuleLoader _loader;
};
