#include "modules/sound/media_sound_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

MediaSoundPlayer::MediaSoundPlayer() = default;

MediaSoundPlayer::~MediaSoundPlayer() {
    if (_player)
        _player->stop();
    _player.reset(); // before the output it plays to
}

void MediaSoundPlayer::stop() {
    if (_player)
        _player->stop();
}

void MediaSoundPlayer::play(const QString &asset) {
    if (!_player) {
        // Qt 6.4 also ships an experimental FFmpeg backend; only GStreamer is known to be stable
        // here, so the choice is pinned unless the environment names one.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "gstreamer");
        _output = std::make_unique<QAudioOutput>();
        _player = std::make_unique<QMediaPlayer>();
        _player->setAudioOutput(_output.get());
        QObject::connect(_player.get(), &QMediaPlayer::errorOccurred, _player.get(),
                         [this](QMediaPlayer::Error, const QString &text) { reportError(text); });
    }
    _player->setSource(QUrl(QStringLiteral("qrc:/") + asset));
    _player->play();
}
