#pragma once

#include "core/services/payment/zvt/zvt_frame.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QObject>
#include <deque>
#include <optional>

// What one connection has handed over and nobody has read yet: frames, an error, the close, and
// bytes still on their way out. Shared by the socket and the operations waiting on it, so an
// operation can finish safely after the socket is gone. `changed` fires on every news.
class ZvtInbox : public QObject {
    Q_OBJECT
public:
    // Frames kept while no operation reads them; a terminal talking on and on cannot grow it.
    static constexpr std::size_t maxFrames = 1024;

    std::deque<ZvtFrame> frames;
    std::optional<QString> error; // a connection error no operation has seen yet
    bool closed = false;          // the terminal or the client closed the connection
    qint64 unflushed = 0;         // written bytes the system has not taken yet

    void push(ZvtFrame frame) {
        if (frames.size() >= maxFrames)
            frames.pop_front();
        frames.push_back(std::move(frame));
    }
    std::optional<ZvtFrame> take() {
        if (frames.empty())
            return std::nullopt;
        ZvtFrame frame = std::move(frames.front());
        frames.pop_front();
        return frame;
    }
    void notify() { emit changed(); }

    // Resumes (from the event loop) on the next news or at the deadline.
    QCoro::Task<> waitForNews(QDeadlineTimer deadline);

signals:
    void changed();
};
