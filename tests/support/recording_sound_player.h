#pragma once

#include "core/platform/sound_player.h"

#include <QStringList>
#include <memory>

// A sound player that plays nothing and writes down every call ("play sounds/ping.mp3",
// "stop"), in a log shared with the test so it outlives the player. `failWith` makes every play
// report that error, as a missing audio device would.
class RecordingSoundPlayer : public SoundPlayer {
public:
    struct Log {
        QStringList calls;
        QString failWith;
        int plays() const { return int(calls.filter(QStringLiteral("play ")).size()); }
    };

    explicit RecordingSoundPlayer(std::shared_ptr<Log> log) : _log(std::move(log)) {}

    void stop() override { _log->calls.append(QStringLiteral("stop")); }
    void play(const QString &asset) override {
        _log->calls.append(QStringLiteral("play ") + asset);
        if (!_log->failWith.isEmpty())
            reportError(_log->failWith);
    }

private:
    std::shared_ptr<Log> _log;
};
