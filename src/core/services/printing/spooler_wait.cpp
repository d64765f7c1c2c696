#include "core/services/printing/spooler_wait.h"

#include <algorithm>

std::shared_ptr<SpoolerWait> SpoolerWait::create(std::chrono::milliseconds total) {
    auto time = std::make_shared<Time>();
    time->total = total;
    return std::make_shared<SpoolerWait>(std::move(time));
}

SpoolerWait::Following::Following(SpoolerWait &wait) : _time(wait._time) {
    if (_time->following++ == 0)
        _time->since.start();
}

SpoolerWait::Following::~Following() {
    if (--_time->following == 0)
        _time->spent += std::chrono::milliseconds(_time->since.elapsed());
}

std::chrono::milliseconds SpoolerWait::remaining() const {
    std::chrono::milliseconds spent = _time->spent;
    if (_time->following > 0)
        spent += std::chrono::milliseconds(_time->since.elapsed());
    return std::max(std::chrono::milliseconds(0), _time->total - spent);
}
