#pragma once

#include <QElapsedTimer>
#include <QString>
#include <chrono>
#include <memory>

// How long the till waits for a system spooler to say that the jobs of one output (the slips,
// drawer kick and receipt of one payment) have printed: one wait for all of them, not one per
// job, so a printer that is not ready holds staff up once. The time counts only while at least
// one job is followed, so the reads between the jobs (settings, catalogue) take nothing from it.
// Shared by the jobs of the output; a job that is given none gets one of its own.
class SpoolerWait {
    struct Time;

public:
    static constexpr std::chrono::milliseconds defaultTotal{5000};

    static std::shared_ptr<SpoolerWait> create(std::chrono::milliseconds total = defaultTotal);
    explicit SpoolerWait(std::shared_ptr<Time> time) : _time(std::move(time)) {}

    // A wait on the same time with a note of its own: a job whose failure nobody is told about
    // (the drawer kick) leaves the output's note alone.
    std::shared_ptr<SpoolerWait> sharingTime() const { return std::make_shared<SpoolerWait>(_time); }

    // While one lives, a job of the output is followed and the time runs.
    class Following {
    public:
        explicit Following(SpoolerWait &wait);
        ~Following();
        Following(const Following &) = delete;
        Following &operator=(const Following &) = delete;

    private:
        std::shared_ptr<Time> _time;
    };

    std::chrono::milliseconds remaining() const;

    // Why the last withdrawn job did not print, in staff's words ("Bon ist nicht bereit:
    // angehalten"); empty while none was withdrawn.
    const QString &notReady() const { return _notReady; }
    void noteNotReady(const QString &text) { _notReady = text; }

private:
    struct Time {
        std::chrono::milliseconds total;
        std::chrono::milliseconds spent{0};
        int following = 0;
        QElapsedTimer since;
    };

    std::shared_ptr<Time> _time;
    QString _notReady;
};
