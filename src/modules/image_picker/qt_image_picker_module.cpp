// The module's root object: what the core loads on first use (PlatformModules).
#include "core/platform/platform_module_interfaces.h"
#include "modules/image_picker/qt_image_picker.h"

#include <QObject>

class QtImagePickerModule final : public QObject, public ImagePickerModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KPOS_IMAGE_PICKER_MODULE_IID)
    Q_INTERFACES(ImagePickerModule)
public:
    std::unique_ptr<ImagePicker> makeImagePicker() override { return std::make_unique<QtImagePicker>(); }
};

#include "qt_image_picker_module.moc"
