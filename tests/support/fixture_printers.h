#pragma once

#include "fake_printer.h"

class FakeBackend;

// The kitchen and bar printers the fixtures' POS settings name, as fake printers on free ports of
// the test: slips printed without a test's own printers (a due pre-order's) reach a printer that
// listens, never a fixed port of the machine.
class FixturePrinters {
public:
    // Starts both printers and points the backend's POS settings at them (names and ids stay);
    // false when a printer cannot listen.
    bool start(FakeBackend &backend);

    FakePrinter &kitchen() { return _kitchen; }
    FakePrinter &bar() { return _bar; }

private:
    FakePrinter _kitchen;
    FakePrinter _bar;
};
