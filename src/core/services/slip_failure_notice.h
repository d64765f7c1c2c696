#pragma once

#include "core/services/document_printing.h"
#include "core/services/printing/kitchen_slip.h"
#include "core/services/printing/slip_station.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class JobRunner;
class MessageCenter;
class PrintingContext;
struct SnackBar;

// A kitchen or bar slip that did not print, or that the printer may hold, told to staff in a
// message that stays until they confirm it (swipe it aside) or print it again from it: it names
// the station, the printer, the table and the items, and its "Erneut drucken" sends the same slip
// once more to the same station. The message is the only place that keeps the slip; nothing
// queues it for later, and a slip the printer may hold is printed again only when staff ask.
namespace SlipFailureNotice {

using Station = SlipStation::Station;

// The units of a seat's open cart that a slip did not print (the order screen's send and way
// back, a QR order): the reprint claims them on the cart before it prints, so that no send, no
// checkout and no other till prints them too, and gives the claim back when the slip fails again.
class HeldUnits {
public:
    virtual ~HeldUnits() = default;
    // Waits for the seat's print turn: a send of the seat prints and marks its units before or
    // after the reprint, never beside it. The turn lasts while the pass is held (none: no turn).
    virtual QCoro::Task<std::shared_ptr<void>> enterTurn() = 0;
    // The slip cut down to the units the cart holds unprinted now, counted as printed there
    // before the slip prints; no items: none are left. Throws when the cart cannot be read or
    // written.
    virtual QCoro::Task<KitchenSlip> claim(KitchenSlip slip) = 0;
    // The claimed slip did not print: the units count as unprinted again, on the same cart only.
    // False when that could not be written: the cart then counts them as printed, and only the
    // message still holds them. Never throws.
    virtual QCoro::Task<bool> release() = 0;
};

// Units claimed on the cart whose slip did not print and whose claim could not be given back:
// the message alone holds them, so its reprint prints them as they are.
class ClaimedUnits final : public HeldUnits {
public:
    QCoro::Task<std::shared_ptr<void>> enterTurn() override;
    QCoro::Task<KitchenSlip> claim(KitchenSlip slip) override;
    QCoro::Task<bool> release() override;
};

struct FailedSlip {
    Station station = Station::kitchen;
    KitchenSlip slip;
    BackendPrinterValues printer; // the station's printer in the settings the slip was printed with
    // None: the slip's units are held nowhere else (after a payment, a kiosk order's pay step).
    std::shared_ptr<HeldUnits> held{};
    // Where "Erneut drucken" sends the slip, asked again at each reprint (staff may have set a
    // printer since); none from it: no printer found, the message again. Empty: the station's
    // printer choice for `printer` (the order screen's and the checkout's slips).
    std::function<QCoro::Task<std::optional<SlipTarget>>()> findTarget{};
    // The road's own reprint in place of the one here: it prints, counts and tells the outcome
    // itself (a due pre-order's slot prints through its poller, never beside a poll's print).
    std::function<QCoro::Task<>()> printAgain{};
    // Where the slip comes from when it is no table's order ("Vorbestellung für 19:30",
    // "QR-Bestellung"), after the title; empty: none.
    QString origin{};
    // One message per slip: a newer one takes its place, and the road may withdraw it
    // (MessageCenter::withdraw) once the slip printed after all. Empty: none.
    QString topic{};
    // The printer that had the slip, as staff know it ("KassenDrucker"); empty: none was found.
    QString printerName{};
    // The printer may hold the slip (its spooler could not tell): its units count as printed (a
    // claim is kept, a print-then-mark road marks them), and the message asks staff to look at
    // the printer before they print it again.
    bool maybePrinted = false;
};

// What the message and its reprint use; all live for the run.
struct Links {
    MessageCenter &messages;
    PrintingContext &printing;
    JobRunner &jobs;
};

// The message's last line when a claimed slip did not print and its claim could not be given back.
QString claimKeptHint();
// "Küchenbon" / "Thekenbon".
QString slipName(Station station);
// "Küchenbon nicht gedruckt" / "Thekenbon nicht gedruckt".
QString title(Station station);
// The message's title: "Küchenbon an KassenDrucker nicht gedruckt", "Küchenbon (QR-Bestellung)
// an 192.168.1.50 nicht gedruckt", "Thekenbon möglicherweise gedruckt".
QString title(const FailedSlip &failed);
// "Tisch 5: 1x Wiener Schnitzel, 2x Pommes" (no table part when the slip shows no table).
QString itemsText(const KitchenSlip &slip);

// The last line for a slip the spooler withdrew because its printer was not ready: the reason
// ("Bon ist nicht bereit: angehalten") before the usual request; empty for any other failure.
QString notReadyHint(const QString &notReady);

// The message as it shows; `hint` replaces its last line ("Bitte Drucker prüfen und erneut
// drucken."), except on a slip the printer may hold, whose last line asks staff to look there
// first ("KassenDrucker hat den Küchenbon vielleicht schon – bitte am Drucker prüfen, bevor Sie
// erneut drucken"). Its action is the reprint below.
SnackBar notice(Links links, FailedSlip failed, const QString &hint = {});

// Shows the message at once. The reprint runs as a job of its own (the screen that printed may be
// gone): printed, a green toast says so; not printed or maybe printed again, the message shows
// again. With held units it first claims what is still unprinted: nothing left, a toast says so
// and nothing prints. A claimed slip the printer may hold keeps its claim.
void show(Links links, FailedSlip failed, const QString &hint = {});

} // namespace SlipFailureNotice
