#pragma once

class FakeBackend;

// POST and DELETE /api/pos/seat-presence: who has which seat open (state "seatPresence").
// A presence that is not renewed within 15 seconds lapses.
void installSeatPresenceRoutes(FakeBackend &backend);
