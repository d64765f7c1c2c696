#pragma once

#include "core/services/print_job_routing.h"
#include "core/services/printing/kitchen_slip.h"

#include <QString>

class JobRunner;
class MessageCenter;
class PrintingContext;

// A kitchen or bar slip that did not print, told to staff in a message that stays until they
// confirm it (swipe it aside) or print it again from it: it names the station, the table and the
// items, and its "Erneut drucken" sends the same slip once more to the same station. The message
// is the only place that keeps the slip; nothing queues it for later.
namespace SlipFailureNotice {

enum class Station { kitchen, bar };

struct FailedSlip {
    Station station = Station::kitchen;
    KitchenSlip slip;
    BackendPrinterValues printer; // the station's printer in the settings the slip was printed with
};

// What the message and its reprint use; all live for the run.
struct Links {
    MessageCenter &messages;
    PrintingContext &printing;
    JobRunner &jobs;
};

// "Küchenbon nicht gedruckt" / "Thekenbon nicht gedruckt".
QString title(Station station);
// "Tisch 5: 1x Wiener Schnitzel, 2x Pommes" (no table part when the slip shows no table).
QString itemsText(const KitchenSlip &slip);

// Shows the message. The reprint runs as a job of its own (the screen that printed may be gone):
// printed, a green toast says so; not printed, the same message shows again.
void show(Links links, FailedSlip failed);

} // namespace SlipFailureNotice
