#pragma once

#include "core/platform/sound_player.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

// The desktop player: QMediaPlayer on the GStreamer backend, playing the asset from the
// application's resources. Made on first play, so a screen that never sounds loads no media
// backend. Without an audio device playback fails quietly through the error handler.
class MediaSoundPlayer : public SoundPlayer {
public:
    MediaSoundPlayer();
    ~MediaSoundPlayer() override;

    void stop() override;
    void play(const QString &asset) override;

private:
    std::unique_ptr<QAudioOutput> _output;
    std::unique_ptr<QMediaPlayer> _player;
};
