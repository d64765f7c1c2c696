#pragma once

#include <QString>
#include <functional>

// Plays a sound asset of the application ("sounds/ping.mp3"). Playback runs on by itself; a
// failure (no audio device, a missing decoder) is reported to the error handler, often later than
// the call that started it. Tests put a recording stand-in in its place.
class SoundPlayer {
public:
    using ErrorHandler = std::function<void(const QString &error)>;

    virtual ~SoundPlayer() = default;
    virtual void stop() = 0;
    virtual void play(const QString &asset) = 0;

    void setErrorHandler(ErrorHandler handler) { _errorHandler = std::move(handler); }

protected:
    void reportError(const QString &error) const {
        if (_errorHandler)
            _errorHandler(error);
    }

private:
    ErrorHandler _errorHandler;
};
