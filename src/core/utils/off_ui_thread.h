#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

class QThreadPool;

// The one thread beside the UI thread: it reads large bodies (map data, catalogue, order
// history, closings) into records while the UI thread goes on drawing. One thread, so reads run
// one after another in the order they were asked for, and a thread's parser buffers stay warm
// between them. Made on first use and owned by the application: its end waits for a read that
// still runs.
QThreadPool &readerThread();

namespace OffUiThread {
template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};
void start(std::function<void()> work, std::shared_ptr<QPromise<void>> done);
// Runs `free` on the reader thread, after any read already asked for; at once where there is no
// application, or it is ending (nothing would run it later).
void freeBeside(std::function<void()> free);
} // namespace OffUiThread

// The deleter of a value shared by sharedFreedBeside.
template <typename T> struct FreedOnReaderThread {
    void operator()(const T *value) const {
        OffUiThread::freeBeside([value] { delete value; });
    }
};

// Shares `value` so that whoever lets go of it last, it is freed on the reader thread: freeing
// the map data of 2,000 tables took the UI thread milliseconds at every poll. Only for records that
// hold nothing bound to a thread (no QObject, no timer) and whose shared parts count their owners
// atomically, as Qt's strings and containers and std::shared_ptr do: a part still shared with the
// UI thread is then merely let go of there, and freed by whichever side lets go last.
template <typename T> std::shared_ptr<const T> sharedFreedBeside(T value) {
    return std::shared_ptr<const T>(new T(std::move(value)), FreedOnReaderThread<T>{});
}

// Runs `read` whole on the reader thread and resumes the caller on its own (UI) thread with the
// result, or rethrows the read's exception there. `read` must own everything it touches (take
// the body by value, move it in) and touch nothing the UI thread uses: no cache, log, signal or
// QObject. A caller whose screen went while the read ran resumes as after any other await and
// drops the result by its usual guard.
template <typename Read> QCoro::Task<std::invoke_result_t<Read &>> readOffUiThread(Read read) {
    using T = std::invoke_result_t<Read &>;
    static_assert(!std::is_void_v<T> && !std::is_reference_v<T>, "a read hands over a value");
    auto outcome = std::make_shared<OffUiThread::Outcome<T>>();
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> finished = done->future();
    // The read is moved into the work and dies with it on the reader thread, so a body it owns
    // is freed there too.
    OffUiThread::start([outcome, read = std::make_shared<Read>(std::move(read))]() mutable {
        try {
            outcome->value.emplace(std::invoke(*read));
        } catch (...) {
            outcome->error = std::current_exception();
        }
    }, done);
    co_await finished;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if (!outcome->value)
        throw std::logic_error("the reader thread ended before the read ran");
    co_return std::move(*outcome->value);
}
