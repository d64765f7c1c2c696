#include "core/services/pre_orders/pre_order_auto_print_controller.h"

#include "core/services/pre_orders/pre_order_auto_print_service.h"
#include "core/services/pre_orders/pre_order_slip_texts.h"
#include "core/network/api_client.h"
#include "core/services/document_printing.h"
#include "core/services/printing_context.h"
#include "core/utils/clock.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "core/utils/timer_source.h"

namespace {
const QString preOrderAutoPrintControllerComponent = QStringLiteral("PreOrderAutoPrint");
}

PreOrderAutoPrintController::PreOrderAutoPrintController(PreOrderPrintingPieces pieces, QString branchId,
                                                         QObject *parent, std::chrono::milliseconds pollInterval)
    : QObject(parent), _pieces(std::move(pieces)), _branchId(std::move(branchId)), _pollInterval(pollInterval) {}

PreOrderAutoPrintController::~PreOrderAutoPrintController() = default;

QString PreOrderAutoPrintController::inFlightKey(const DuePreOrder &preOrder, const DueSlot &slot) {
    return preOrder.id + QLatin1Char('#') + preOrderPrintSlotText(slot.slot);
}

void PreOrderAutoPrintController::start() {
    if (_timer || _disposed)
        return;
    _firstPoll = _pieces.timers().singleShot(firstPollDelay, [this] {
        if (!_disposed)
            runDetached(_poll(), preOrderAutoPrintControllerComponent);
    });
    _timer = _pieces.timers().periodic(_pollInterval, [this] { runDetached(_poll(), preOrderAutoPrintControllerComponent); });
}

void PreOrderAutoPrintController::stop() { _timer.reset(); }

void PreOrderAutoPrintController::dispose() {
    _disposed = true;
    stop();
    _firstPoll.reset();
}

QCoro::Task<> PreOrderAutoPrintController::_poll() {
    if (_busy || _disposed)
        co_return;
    _busy = true;
    const QPointer<PreOrderAutoPrintController> self(this);
    const QString branchId = _branchId;
    PreOrderAutoPrintService service(_pieces.apiClient);
    try {
        const DueResponse due = co_await service.fetchDue(branchId);
        if (!self)
            co_return;
        if (due.disabled) {
            Log::line(preOrderAutoPrintControllerComponent, QStringLiteral("Filiale hat Auto-Print deaktiviert — überspringe Polling."));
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
    if (_inFlight.contains(key))
        return;
    _inFlight.insert(key);
    const SlotLinks links{&_pieces.printing, &_pieces.apiClient};
    runDetached(_runSlot(this, links, preOrder, slot, settings, key), preOrderAutoPrintControllerComponent);
}

QCoro::Task<> PreOrderAutoPrintController::_runSlot(QPointer<PreOrderAutoPrintController> self, SlotLinks links,
                                                    DuePreOrder preOrder, DueSlot slot, POSSettings settings,
                                                    QString key) {
    try {
        co_await _printSlot(self, links, std::move(preOrder), std::move(slot), std::move(settings));
    } catch (...) {
        // The slot stays unmarked and due; a later poll tries again.
    }
    if (self)
        self->_inFlight.remove(key);
}

QCoro::Task<> PreOrderAutoPrintController::_printSlot(QPointer<PreOrderAutoPrintController> self, SlotLinks links,
                                                      DuePreOrder preOrder, DueSlot slot, POSSettings settings) {
    const QString slotText = preOrderPrintSlotText(slot.slot);
    const std::optional<PrinterInfo> printer =
        slot.slot == PreOrderPrintSlot::bar ? settings.barPrinter : settings.kitchenPrinter;
    if (!printer) {
        Log::line(preOrderAutoPrintControllerComponent, QStringLiteral("Slot ") + slotText +
                                 QStringLiteral(" hat keinen konfigurierten Drucker mehr — markiere als gedruckt "
                                                "um Endloss-Polling zu vermeiden."));
        if (!self)
            co_return;
        co_await _safeMarkPrinted(links.apiClient, preOrder.id, slot.printerId, slot.slot);
        co_return;
    }
    const QString staffName = PreOrderSlipTexts::scheduledLabelFor(preOrder.scheduledFor)
                                  .value_or(QStringLiteral("Auto-Druck"));
    const bool printed = co_await _printViaSelectedPrinter(
        links.printing, *printer, PreOrderSlipTexts::receiptItemsFor(slot), staffName,
        PreOrderSlipTexts::headerLineFor(preOrder), PreOrderSlipTexts::titleFor(slot.slot));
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

QCoro::Task<bool> PreOrderAutoPrintController::_printViaSelectedPrinter(QPointer<PrintingContext> printing,
                                                                        PrinterInfo printer, QList<ReceiptItem> lines,
                                                                        QString staffName, QString tableName,
                                                                        QString title) {
    if (!printing)
        co_return false;
    KitchenSlip slip;
    slip.items = std::move(lines);
    slip.staffName = std::move(staffName);
    slip.tableName = std::move(tableName);
    slip.time = printing->clock().now();
    slip.title = std::move(title);
    SlipTarget target = SlipTarget::networkOnly(BackendPrinterValues::fromPrinterInfo(printer));
    const SlipOutcome outcome = co_await printKitchenSlip(*printing, std::move(slip), std::move(target));
    if (outcome == SlipOutcome::noPrinter)
        Log::line(preOrderAutoPrintControllerComponent, QStringLiteral("Kein Netzwerk-Drucker auflösbar (backendIp=") +
                                 printer.ipAddress + QStringLiteral(", model=") + printer.model + QLatin1Char(')'));
    co_return outcome == SlipOutcome::printed;
}

QCoro::Task<> PreOrderAutoPrintController::_safeMarkPrinted(QPointer<ApiClient> apiClient, QString preOrderId,
                                                            QString printerId, PreOrderPrintSlot slot) {
    if (!apiClient)
        co_return;
    try {
        PreOrderAutoPrintService service(*apiClient);
        co_await service.markPrinted(preOrderId, printerId, slot);
    } catch (...) {
        Log::line(preOrderAutoPrintControllerComponent, QStringLiteral("mark-printed Aufruf fehlgeschlagen für ") + preOrderId +
                                 QStringLiteral(" (") + preOrderPrintSlotText(slot) + QStringLiteral("): ") +
                                 exceptionText(std::current_exception()));
    }
}
