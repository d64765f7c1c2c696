/*
 * Polls for the due pre-orders of a branch, prints a slip per slot and marks the slot printed. The
 * timers call _poll, which starts a detached _runSlot for each slot through _startSlot; _printSlot
 * then prints, reports through _tellOutcome and marks through _safeMarkPrinted. The button of a
 * failure message enters the same path through _printAgain. Three members are shared: _busy keeps
 * polls from overlapping, _inFlight keeps a slot from being printed twice at once, and _told
 * remembers which failures already have a message. The controller can be deleted during any
 * co_await, so its members are used afterwards only through a checked QPointer.
 */
#include "core/services/pre_orders/pre_order_auto_print_controller.h"

#include "core/services/pre_orders/pre_order_auto_print_service.h"
#include "core/services/pre_orders/pre_order_slip_texts.h"
#include "core/network/api_client.h"
#include "core/error/message_center.h"
#include "core/services/document_printing.h"
#include "core/services/network_printing.h"
#include "core/services/printer_availability_cache.h"
#include "core/services/printing_context.h"
#include "core/services/slip_failure_notice.h"
#include "core/utils/clock.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/timer_source.h"

namespace {
const QString preOrderAutoPrintControllerComponent = QStringLiteral("PreOrderAutoPrint");

// Used for the print and again for the failure message, so both slips are built from the same
// fields; only the time is taken anew.
KitchenSlip preOrderSlipFor(const DuePreOrder &preOrder, const DueSlot &slot, const QDateTime &now) {
    KitchenSlip slip;
    slip.items = PreOrderSlipTexts::receiptItemsFor(slot);
    // The staff field carries the scheduled label instead of a person's name, or "Auto-Druck" when
    // scheduledLabelFor gives none.
    slip.staffName = PreOrderSlipTexts::scheduledLabelFor(preOrder.scheduledFor).value_or(QStringLiteral("Auto-Druck"));
    slip.tableName = PreOrderSlipTexts::headerLineFor(preOrder);
    slip.time = now;
    slip.title = PreOrderSlipTexts::titleFor(slot.slot);
    return slip;
}
} // namespace

PreOrderAutoPrintController::PreOrderAutoPrintController(PreOrderPrintingPieces pieces, QString branchId,
                                                         QObject *parent, std::chrono::milliseconds pollInterval)
    : QObject(parent), _pieces(std::move(pieces)), _branchId(std::move(branchId)), _pollInterval(pollInterval) {}

// Defined here, where TimerHandle is a complete type: the header only declares it, and the
// unique_ptr members need the full type to delete their timers.
PreOrderAutoPrintController::~PreOrderAutoPrintController() = default;

// The kind of slot is part of the key, so the kitchen and bar slips of one pre-order can run side
// by side and fail separately. The printer's id is not part of it.
QString PreOrderAutoPrintController::inFlightKey(const DuePreOrder &preOrder, const DueSlot &slot) {
    return preOrder.id + QLatin1Char('#') + preOrderPrintSlotText(slot.slot);
}

void PreOrderAutoPrintController::start() {
    if (_timer || _disposed)
        return;
    // Both timers are set at once, so the period counts from start() and not from the first poll.
    _firstPoll = _pieces.timers().singleShot(firstPollDelay, [this] {
        if (!_disposed)
            runDetached(_poll(), preOrderAutoPrintControllerComponent);
    });
    _timer = _pieces.timers().periodic(_pollInterval, [this] { runDetached(_poll(), preOrderAutoPrintControllerComponent); });
}

// A first poll that has not fired yet stays scheduled; only dispose() drops it as well. Clearing
// _timer also makes isRunning() false and lets start() pass its guard again.
void PreOrderAutoPrintController::stop() { _timer.reset(); }

void PreOrderAutoPrintController::dispose() {
    // Never set back to false, which is what keeps start() and later polls without effect.
    _disposed = true;
    stop();
    _firstPoll.reset();
}

QCoro::Task<> PreOrderAutoPrintController::_poll() {
    // A tick that arrives while an earlier poll is still waiting for a reply is dropped, not
    // queued; the next tick asks again.
    if (_busy || _disposed)
        co_return;
    _busy = true;
    // Taken before the first co_await, together with a copy of the branch id, because neither
    // `this` nor its members may be touched afterwards until `self` has been checked.
    const QPointer<PreOrderAutoPrintController> self(this);
    const QString branchId = _branchId;
    PreOrderAutoPrintService service(_pieces.apiClient);
    try {
        const DueResponse due = co_await service.fetchDue(branchId);
        if (!self)
            co_return;
        if (due.disabled) {
            Log::line(preOrderAutoPrintControllerComponent, QStringLiteral("Filiale hat Auto-Print deaktiviert — überspringe Polling."));
            // Each early return has to clear the flag itself: left at true, it would stop every
            // later poll at the guard above. The returns for a deleted controller need not, as the
            // flag is gone with it.
            _busy = false;
            co_return;
        }
        if (due.items.isEmpty()) {
            _busy = false;
            co_return;
        }
        // This branch's own settings, whichever branch the screens show now: another branch's
        // printers must never get these slips.
        const POSSettings settings = co_await _pieces.branchSettings(branchId);
        if (!self)
            co_return;
        if (settings.isFallback) {
            // The stand-in knows no printers; taking that as "no printer" would mark every due
            // slot printed without a slip.
            Log::line(preOrderAutoPrintControllerComponent, QStringLiteral("POS-Einstellungen nicht geladen — nichts gedruckt oder "
                                                "markiert, nächster Versuch beim nächsten Poll."));
            _busy = false;
            co_return;
        }
        Log::line(preOrderAutoPrintControllerComponent, QString::number(due.items.size()) +
                                 QStringLiteral(" fällige Vorbestellung(en) gefunden — beginne Druck."));
        for (const DuePreOrder &preOrder : due.items) {
            // Slots are started, not awaited, so a slow printer holds up neither the other slots
            // nor the end of this poll.
            for (const DueSlot &slot : preOrder.printSlots)
                _startSlot(preOrder, slot, settings);
        }
    } catch (...) {
        if (!self)
            co_return;
        // C++ exceptions carry no stack; the second line names where the poll failed.
        Log::line(preOrderAutoPrintControllerComponent, QStringLiteral("Polling fehlgeschlagen: ") + exceptionText(std::current_exception()) +
                                 QStringLiteral("\nPreOrderAutoPrintController::_poll (Filiale ") + branchId +
                                 QLatin1Char(')'));
    }
    if (self)
        _busy = false;
}

void PreOrderAutoPrintController::_startSlot(const DuePreOrder &preOrder, const DueSlot &slot,
                                             const POSSettings &settings) {
    const QString key = inFlightKey(preOrder, slot);
    // An earlier poll or staff's "Erneut drucken" is still working on this slot, which the backend
    // may go on listing as due until it is marked.
    if (_inFlight.contains(key))
        return;
    // Must come before the task is started: a QCoro task runs at once up to its first suspension
    // and may even finish there. Inserted afterwards, the key would never be removed and the slot
    // would be skipped from then on.
    _inFlight.insert(key);
    const SlotLinks links = slotLinks();
    runDetached(_runSlot(this, links, preOrder, slot, settings, key), preOrderAutoPrintControllerComponent);
}

// Static and with its arguments by value: the pre-order, slot and settings belong to the poll,
// which can end long before the print does, so the coroutine keeps copies of its own.
QCoro::Task<> PreOrderAutoPrintController::_runSlot(QPointer<PreOrderAutoPrintController> self, SlotLinks links,
                                                    DuePreOrder preOrder, DueSlot slot, POSSettings settings,
                                                    QString key) {
    try {
        co_await _printSlot(self, links, std::move(preOrder), std::move(slot), std::move(settings));
    } catch (...) {
        // The slot stays unmarked and due; a later poll tries again.
    }
    // Reached after success, failure and exception alike. The key also covers the mark-printed
    // call, so a poll that comes between print and mark does not print the slot again.
    if (self)
        self->_inFlight.remove(key);
}

PreOrderAutoPrintController::SlotLinks PreOrderAutoPrintController::slotLinks() {
    return SlotLinks{&_pieces.printing, &_pieces.apiClient, &_pieces.messages, &_pieces.jobs};
}

// _tellOutcome shows and withdraws a slot's message under this same text. For branch "b7" and the
// kitchen slot of pre-order "p1" it is "pre-order-slip b7 p1#kitchen".
QString PreOrderAutoPrintController::messageTopic(const QString &key) const {
    return QStringLiteral("pre-order-slip ") + _branchId + QLatin1Char(' ') + key;
}

QCoro::Task<> PreOrderAutoPrintController::_printAgain(QPointer<PreOrderAutoPrintController> self, DuePreOrder preOrder,
                                                       DueSlot slot, POSSettings settings) {
    if (!self)
        co_return;
    const QString key = inFlightKey(preOrder, slot);
    // Whatever ends now shows the message again if the slot does not print.
    self->_told.remove(key);
    if (self->_inFlight.contains(key)) {
        // A poll prints the slot this moment: a second slip beside it could reach the kitchen twice.
        const SlipFailureNotice::Station station =
            slot.slot == PreOrderPrintSlot::bar ? SlipFailureNotice::Station::bar : SlipFailureNotice::Station::kitchen;
        self->_pieces.messages.showToast(SlipFailureNotice::slipName(station) +
                                             QStringLiteral(" der Vorbestellung wird gerade gedruckt"),
                                         ToastType::Info);
        co_return;
    }
    // From here until the attempt ends, a poll passes over this slot in _startSlot.
    self->_inFlight.insert(key);
    const SlotLinks links = self->slotLinks();
    // Staff asked for this attempt: a failure a moment ago must not make it give up unseen.
    self->_pieces.printing.networkPrinting().availability().forgetFailures();
    try {
        // The last argument marks the attempt as asked for by staff, so a success is confirmed
        // with a toast; a slot printed by a poll gives none.
        co_await _printSlot(self, links, std::move(preOrder), std::move(slot), std::move(settings), true);
    } catch (...) {
        Log::line(preOrderAutoPrintControllerComponent, QStringLiteral("Erneut drucken fehlgeschlagen: ") +
                                                            exceptionText(std::current_exception()));
    }
    if (self)
        self->_inFlight.remove(key);
}

void PreOrderAutoPrintController::_tellOutcome(QPointer<PreOrderAutoPrintController> self, SlotLinks links,
                                               const DuePreOrder &preOrder, const DueSlot &slot,
                                               const POSSettings &settings, bool printed, bool askedByStaff,
                                               const QString &printerName) {
    // Nothing below suspends, so this one check of the guarded pointers serves the whole function.
    // If any of them is gone, the outcome is not told.
    if (!self || !links.messages || !links.printing || !links.jobs)
        return;
    const QString key = inFlightKey(preOrder, slot);
    const SlipFailureNotice::Station station =
        slot.slot == PreOrderPrintSlot::bar ? SlipFailureNotice::Station::bar : SlipFailureNotice::Station::kitchen;
    if (printed) {
        // remove() is true only when a failure message was shown for this slot, so an ordinary
        // first print withdraws nothing. After _printAgain the key is already out, and a success
        // goes straight to the toast.
        if (self->_told.remove(key))
            links.messages->withdraw(self->messageTopic(key));
        if (askedByStaff)
            links.messages->showToast(SlipFailureNotice::slipName(station) + QStringLiteral(" wurde gedruckt"),
                                      ToastType::Success);
        return;
    }
    // Once per slot, not at every poll: the message stays until it is used or swiped aside.
    if (self->_told.contains(key))
        return;
    self->_told.insert(key);
    const std::optional<PrinterInfo> printer =
        slot.slot == PreOrderPrintSlot::bar ? settings.barPrinter : settings.kitchenPrinter;
    SlipFailureNotice::FailedSlip failed{station, preOrderSlipFor(preOrder, slot, links.printing->clock().now()),
                                         printer ? BackendPrinterValues::fromPrinterInfo(*printer) : BackendPrinterValues{}};
    failed.topic = self->messageTopic(key);
    failed.origin = PreOrderSlipTexts::messageOriginFor(preOrder);
    failed.printerName = printerName;
    // The button works on copies, including the settings of the attempt that failed. Once the
    // controller has gone, _printAgain returns without printing.
    failed.printAgain = [self, preOrder, slot, settings] { return _printAgain(self, preOrder, slot, settings); };
    SlipFailureNotice::show({*links.messages, *links.printing, *links.jobs}, std::move(failed));
}

QCoro::Task<> PreOrderAutoPrintController::_printSlot(QPointer<PreOrderAutoPrintController> self, SlotLinks links,
                                                      DuePreOrder preOrder, DueSlot slot, POSSettings settings,
                                                      bool askedByStaff) {
    const QString slotText = preOrderPrintSlotText(slot.slot);
    const std::optional<PrinterInfo> printer =
        slot.slot == PreOrderPrintSlot::bar ? settings.barPrinter : settings.kitchenPrinter;
    // Unmarked, the slot would come back at every poll, so it is marked without a slip or a
    // message. _poll has already turned away fallback settings, so a missing printer here is what
    // the branch's loaded settings say.
    if (!printer) {
        Log::line(preOrderAutoPrintControllerComponent, QStringLiteral("Slot ") + slotText +
                                 QStringLiteral(" hat keinen konfigurierten Drucker mehr — markiere als gedruckt "
                                                "um Endloss-Polling zu vermeiden."));
        if (!self)
            co_return;
        // With no configured printer to name, the printer id from the due reply is reported; after
        // a real print it is the id from the settings.
        co_await _safeMarkPrinted(links.apiClient, preOrder.id, slot.printerId, slot.slot);
        co_return;
    }
    // With the printing gone, the slot is left both unprinted and unmarked.
    if (!links.printing)
        co_return;
    KitchenSlip slip = preOrderSlipFor(preOrder, slot, links.printing->clock().now());
    const PrintOutput job(*links.printing);
    const bool printed = co_await _printViaSelectedPrinter(job, *printer, std::move(slip));
    // Told before the marking, so staff learn the print's outcome whatever becomes of that call.
    // `job` was passed on as a copy and is asked here for the printer, so this relies on the
    // copies sharing that name.
    _tellOutcome(self, links, preOrder, slot, settings, printed, askedByStaff, job.printer());
    if (!printed) {
        Log::line(preOrderAutoPrintControllerComponent, QStringLiteral("❌ ") + slotText + QStringLiteral(" fehlgeschlagen für ") + preOrder.id +
                                 QStringLiteral(" — wird beim nächsten Poll erneut versucht."));
        co_return;
    }
    Log::line(preOrderAutoPrintControllerComponent, QStringLiteral("✅ ") + slotText + QStringLiteral(" gedruckt für ") + preOrder.id);
    if (!self)
        co_return; // the server changed meanwhile: the new one knows nothing of this pre-order
    co_await _safeMarkPrinted(links.apiClient, preOrder.id, printer->id, slot.slot);
}

QCoro::Task<bool> PreOrderAutoPrintController::_printViaSelectedPrinter(PrintOutput job, PrinterInfo printer,
                                                                        KitchenSlip slip) {
    SlipTarget target = SlipTarget::of(SlipPrinterRule::SlipRoad::preOrder, BackendPrinterValues::fromPrinterInfo(printer));
    const SlipOutcome outcome = co_await printKitchenSlip(std::move(job), std::move(slip), std::move(target));
    if (outcome == SlipOutcome::noPrinter)
        Log::line(preOrderAutoPrintControllerComponent, QStringLiteral("Kein Netzwerk-Drucker auflösbar (backendIp=") +
                                 printer.ipAddress + QStringLiteral(", model=") + printer.model + QLatin1Char(')'));
    // Any outcome other than `printed` counts as a failure and leaves the slot unmarked;
    // `noPrinter` only adds the log line above.
    co_return outcome == SlipOutcome::printed;
}

QCoro::Task<> PreOrderAutoPrintController::_safeMarkPrinted(QPointer<ApiClient> apiClient, QString preOrderId,
                                                            QString printerId, PreOrderPrintSlot slot) {
    // Guarded separately from the controller, as the client may be gone by the time a slip has
    // come out.
    if (!apiClient)
        co_return;
    // A failed call is logged and goes no further: the slip is not affected, and _printSlot ends
    // normally so that its caller releases the in-flight key.
    try {
        PreOrderAutoPrintService service(*apiClient);
        co_await service.markPrinted(preOrderId, printerId, slot);
    } catch (...) {
        Log::line(preOrderAutoPrintControllerComponent, QStringLiteral("mark-printed Aufruf fehlgeschlagen für ") + preOrderId +
                                 QStringLiteral(" (") + preOrderPrintSlotText(slot) + QStringLiteral("): ") +
                                 exceptionText(std::current_exception()));
    }
}
