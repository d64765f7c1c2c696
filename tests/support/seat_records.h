#pragma once

#include "core/models/map_data.h"

// Seats and sections for tests of the table pickers, with only what those read filled in.
namespace SeatRecords {

inline Seat seat(const QString &id, const QString &name, const QString &section, bool active = true) {
    Seat s;
    s.id = id;
    s.name = name;
    s.section = section;
    s.active = active;
    return s;
}

inline Section section(const QString &id, const QString &name) {
    Section s;
    s.id = id;
    s.name = name;
    return s;
}

} // namespace SeatRecords
