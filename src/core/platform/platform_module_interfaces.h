#pragma once

#include <QtPlugin>
#include <memory>

class BluetoothLowEnergy;
class ImagePicker;
class PdfPrintDialog;
class SoundPlayer;

// What each on-demand module (src/modules) offers. A module's root object implements one of these;
// the core reaches it only through PlatformModules, so the Qt libraries behind it (Multimedia,
// Pdf, PrintSupport, Bluetooth) are loaded when the piece is first used, never at start.
class SoundModule {
public:
    virtual ~SoundModule() = default;
    virtual std::unique_ptr<SoundPlayer> makeSoundPlayer() = 0;
};

class BluetoothModule {
public:
    virtual ~BluetoothModule() = default;
    virtual std::unique_ptr<BluetoothLowEnergy> makeBluetooth() = 0;
};

class PdfPrintModule {
public:
    virtual ~PdfPrintModule() = default;
    virtual std::unique_ptr<PdfPrintDialog> makePdfPrintDialog() = 0;
};

class ImagePickerModule {
public:
    virtual ~ImagePickerModule() = default;
    virtual std::unique_ptr<ImagePicker> makeImagePicker() = 0;
};

#define KPOS_SOUND_MODULE_IID "pos.kelvarion.SoundModule/1"
#define KPOS_BLUETOOTH_MODULE_IID "pos.kelvarion.BluetoothModule/1"
#define KPOS_PDF_PRINT_MODULE_IID "pos.kelvarion.PdfPrintModule/1"
#define KPOS_IMAGE_PICKER_MODULE_IID "pos.kelvarion.ImagePickerModule/1"

Q_DECLARE_INTERFACE(SoundModule, KPOS_SOUND_MODULE_IID)
Q_DECLARE_INTERFACE(BluetoothModule, KPOS_BLUETOOTH_MODULE_IID)
Q_DECLARE_INTERFACE(PdfPrintModule, KPOS_PDF_PRINT_MODULE_IID)
Q_DECLARE_INTERFACE(ImagePickerModule, KPOS_IMAGE_PICKER_MODULE_IID)
