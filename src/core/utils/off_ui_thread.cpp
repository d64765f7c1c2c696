#include "core/utils/off_ui_thread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {
QPointer<QThreadPool> readerPool;

// Runs first when the application ends, while it still exists: waits for a running read, then
// joins the thread (its parser buffers go with it).
void endReaderThread() { delete readerPool.data(); }
} // namespace

QThreadPool &readerThread() {
    if (!readerPool) {
        readerPool = new QThreadPool;
        readerPool->setMaxThreadCount(1);
        readerPool->setExpiryTimeout(-1); // a fresh thread would fault in fresh parser buffers
        qAddPostRoutine(endReaderThread);
    }
    return *readerPool;
}

namespace OffUiThread {
void start(std::function<void()> work, std::shared_ptr<QPromise<void>> done) {
    done->start();
    readerThread().start([work = std::move(work), done]() mutable {
        work();
        work = nullptr;
        done->finish();
    });
}

void freeBeside(std::function<void()> free) {
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        free();
        return;
    }
    readerThread().start(std::move(free));
}
} // namespace OffUiThread
