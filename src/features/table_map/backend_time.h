#pragma once

#include <QStringView>
#include <QtGlobal>
#include <optional>

// The backend's own form of a time stamp, "2026-12-14T18:06:12.650Z" (also without the
// milliseconds, with an offset such as "+01:00" in place of the "Z", or with no zone at all: a
// time on the local clock), read straight into milliseconds. Reading it through QDateTime asks
// the system for its time zone at every stamp (a file check each time, unless TZ is set), which
// the map pays at every seat and cart line of every poll.
struct BackendTime {
    // Since the epoch; for a local time, its clock reading counted as if it were UTC.
    qint64 msecs = 0;
    bool local = false; // no zone given
};

// None for any other form: the caller reads that through QDateTime, as it always did.
std::optional<BackendTime> readBackendTime(QStringView text);
