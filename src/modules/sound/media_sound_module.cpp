// The module's root object: what the core loads on first use (PlatformModules).
#include "core/platform/platform_module_interfaces.h"
#include "modules/sound/media_sound_player.h"

#include <QObject>

class MediaSoundModule final : public QObject, public SoundModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KPOS_SOUND_MODULE_IID)
    Q_INTERFACES(SoundModule)
public:
    std::unique_ptr<SoundPlayer> makeSoundPlayer() override { return std::make_unique<MediaSoundPlayer>(); }
};

#include "media_sound_module.moc"
