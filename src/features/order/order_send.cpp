// The order screen's paths to kitchen and bar: the send, the slips of the way back and of the pay
// path, the STORNO slips of removed printed units, and the printed marks their slips earn.
#include "features/order/order_send.h"

#include "core/app_services.h"
#include "core/models/order_output_mode.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/caught_error_text.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "core/network/request_outcome.h"
#include "core/providers/current_staff_provider.h"
#include "core/providers/map_data_provider.h"
#include "core/providers/slip_inputs.h"
#include "core/routing/route_paths.h"
#include "core/services/cart_service.h"
#include "core/services/pos_settings_service.h"
#include "core/services/slip_failure_notice.h"
#include "core/utils/async_event.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "features/order/cart_save_queue.h"
#include "features/order/kitchen_send_rules.h"
#include "features/order/kitchen_slip_printing.h"
#include "features/order/order_screen_rules.h"
#include "shared/cart/seat_cart_writes.h"
#include "shared/cart/seat_units_claim.h"

#include <QPointer>

namespace {
const QString orderSendComponent = QStringLiteral("OrderScreen");
const QColor sendFailureRed(QStringLiteral("#D32F2F"));

void orderSendLog(const QString &message) { Log::line(orderSendComponent, message); }

// The send's slips name the signed-in user when the staff member cannot be read; the way back
// and the pay step name `unknownStaffName`.
QString signedInUserName(AppServices &app) {
    const AsyncValue<AuthState> &auth = app.authState().value();
    if (auth.hasData() && auth.data->user)
        return auth.data->user->firstName + QLatin1Char(' ') + auth.data->user->lastName;
    return {};
}

QString slipTableName(const OrderScreenView &screen) {
    const std::optional<Seat> &seat = screen.seat();
    return StationSlips::tableName(seat ? std::optional<QString>(seat->name) : std::nullopt, screen.seatId());
}

StationSlips::Header slipHeader(const OrderScreenView &screen, QString staffName) {
    return {std::move(staffName), slipTableName(screen), !screen.isKioskMode()};
}

// Each slip the printer may hold: its units count as printed (the road marks them), and the
// message alone prints them again, as they are, when staff ask.
void tellMaybePrintedSlips(AppServices &app, const KitchenSlipPrinting::SlipRun &run) {
    for (const KitchenSlipPrinting::StationSlip &held : run.maybePrinted()) {
        SlipFailureNotice::FailedSlip slip{held.station, held.slip, held.printer,
                                           std::make_shared<SlipFailureNotice::ClaimedUnits>()};
        slip.printerName = held.printerName;
        slip.maybePrinted = true;
        SlipFailureNotice::show({app.messages(), app.printing(), app.jobs()}, std::move(slip));
    }
}

// Each slip of the send or the way back that did not print stays on screen until it prints, with
// its units held on the seat's cart `cartId`; each slip the printer may hold, its units counted
// printed, stays until staff have looked (its reprint prints them as they are). Shown whether or
// not the screen is still there: the message is the only place that tells staff, wherever they are.
void holdFailedSlips(AppServices &app, const KitchenSlipPrinting::SlipRun &run, const QString &prefixedSeatId,
                     const std::optional<QString> &cartId) {
    for (const KitchenSlipPrinting::StationSlip &failed : run.failed()) {
        SlipFailureNotice::FailedSlip slip{failed.station, failed.slip, failed.printer,
                                           std::make_shared<SeatUnitsClaim>(app, prefixedSeatId, cartId,
                                                                            KitchenSendRules::claimedUnits(failed.carried),
                                                                            orderSendComponent)};
        slip.printerName = failed.printerName;
        SlipFailureNotice::show({app.messages(), app.printing(), app.jobs()}, std::move(slip),
                                SlipFailureNotice::notReadyHint(failed.reason));
    }
    tellMaybePrintedSlips(app, run);
}

// "Küche, Theke" of the slips that did not print; empty when none is named.
QString failedStations(const KitchenSlipPrinting::SlipRun &run) {
    QStringList stations;
    for (const KitchenSlipPrinting::StationSlip &failed : run.failed())
        stations.append(SlipFailureNotice::title(failed.station));
    return stations.join(QStringLiteral(", "));
}
} // namespace

OrderSend::OrderSend(ScreenState &screen, OrderScreenView &view) : QObject(&screen), _screen(screen, view) {}

void OrderSend::setSending(bool on) {
    _isSending = on;
    emit changed();
}

QCoro::Task<> OrderSend::send(AppServices &app) {
    OrderScreenView *screen = _screen.ifExists();
    if (!screen || screen->isKioskMode() || screen->cartItems().isEmpty() || _isSending)
        co_return;
    QPointer<OrderSend> self(this);
    setSending(true);

    const AsyncValue<AuthState> &auth = app.authState().value();
    if (!auth.hasData() || !auth.data->user || auth.isLoading) {
        showSnackBarText(app.messages(), QStringLiteral("Bitte erneut anmelden"));
        setSending(false);
        co_return;
    }
    try {
        if (!OrderRules::hasUnprintedUnits(screen->cartItems()) && _pendingCancellations.isEmpty()) {
            co_await screen->leaveToMap();
            co_return;
        }
        // The seat's print turn, held until the slips are out and marked: a reprint of this seat's
        // slip from its message claims its units before or after, never between this save and
        // these marks, so no unit prints twice on this till.
        const QString turnSeat = screen->prefixedSeatId();
        QCoro::Task<std::shared_ptr<TurnGate::Pass>> entering = SeatCartWrites::of(app).enterPrintTurn(turnSeat);
        const std::shared_ptr<TurnGate::Pass> printTurn = co_await std::move(entering);
        if (!self || !(screen = _screen.ifExists()))
            co_return;
        const QList<LocalCartItem> unprinted = KitchenSendRules::sendList(screen->cartItems());
        const QString branchId = screen->branchId();
        const std::optional<QString> sendStatus = QStringLiteral("checkout");
        co_await screen->saveLines(sendStatus);
        if (!self || !(screen = _screen.ifExists()))
            co_return;
        // The save took over what the backend counts as printed and this screen had not seen (a
        // slip printed again from its message, a QR slip): those units are not sent twice.
        const QList<LocalCartItem> sent = KitchenSendRules::stillUnprinted(unprinted, toCartItems(screen->cartItems()));

        const QString staffFallback = signedInUserName(app);
        const SlipInputs::Values inputs =
            co_await SlipInputs::read(app.posSettingsService(), app.currentStaff(), branchId, staffFallback);
        if (!self || !(screen = _screen.ifExists()))
            co_return;
        const POSSettings &settings = inputs.settings;
        printPendingCancellations(app);

        bool printFailed = false;
        bool slipsPrinted = false;
        bool slipsHeld = false; // a failed slip stays on screen: it tells staff, no toast is needed
        const std::optional<QString> cartId = screen->currentCartId();
        const QString seat = screen->prefixedSeatId();
        const std::shared_ptr<CartSaveQueue> saves = screen->saves(); // outlives the screen
        if (settings.isFallback) {
            // Settings that could not be read say nothing about the branch's printers: nothing
            // is marked printed, so the next send prints these units.
            orderSendLog(QStringLiteral("❌ POS settings could not be loaded: nothing is marked printed"));
            printFailed = true;
        } else if (!OrderOutputMode::printsSlips(settings, OrderOutputMode::SlipRoad::orderScreen)) {
            if (cartId)
                co_await markPrinted(cartId, sent);
        } else {
            slipsPrinted = true;
            QCoro::Task<KitchenSlipPrinting::SlipRun> printing = KitchenSlipPrinting::printKitchenSlips(
                app, settings, sent, slipHeader(*screen, inputs.staffName), true);
            const KitchenSlipPrinting::SlipRun run = co_await std::move(printing);
            // Station by station: the units of a slip that printed count as printed even when
            // the other station's failed, so no later send or reprint gives that station a
            // second slip.
            const QList<LocalCartItem> printedUnits = run.printedOf(sent);
            if (!self) {
                // The screen went while its slips printed (its way back ran beside the send).
                if (!printedUnits.isEmpty())
                    saves->countPrinted(printedUnits);
                holdFailedSlips(app, run, seat, cartId);
                co_return;
            }
            if (!printedUnits.isEmpty() && cartId)
                co_await markPrinted(cartId, printedUnits);
            // Shown after the marks are written, so a reprint from it reads them.
            holdFailedSlips(app, run, seat, cartId);
            printFailed = !run.allPrinted();
            slipsHeld = !run.failed().isEmpty() || !run.maybePrinted().isEmpty();
        }
        if (!self || !(screen = _screen.ifShown()))
            co_return;
        if (printFailed && !slipsHeld)
            app.messages().showToast(QStringLiteral("Druck fehlgeschlagen – bitte erneut senden"), ToastType::Error,
                                     std::chrono::seconds(4));
        else if (!printFailed)
            app.messages().showToast(slipsPrinted ? QStringLiteral("Küchen-/Thekenbon wird gedruckt...")
                                                  : QStringLiteral("Bestellung an Küche gesendet"),
                                     ToastType::Success, std::chrono::seconds(1));
        screen->goOnAfterOrder();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderSendLog(QStringLiteral("❌ Error sending to kitchen: ") + exceptionText(error));
        if (!self)
            co_return;
        if (OrderScreenView *here = _screen.ifShown()) {
            // Slips print only after the "checkout" save has been answered, so nothing was printed
            // and sending again prints each unit once, whether or not the save reached the backend.
            if (isCartGone(error))
                here->cartGone();
            else if (outcomeUnknown(error))
                showSnackBarText(app.messages(), QStringLiteral("Fehler beim Senden: ") + KitchenSendRules::unknownOutcomeHint,
                                 sendFailureRed, std::chrono::seconds(8));
            else
                showSnackBarText(app.messages(), QStringLiteral("Fehler beim Senden: ") +
                                                     caughtErrorText(error, KitchenSendRules::nothingPrinted),
                                 sendFailureRed);
        }
        setSending(false);
    }
}

QCoro::Task<> OrderSend::markPrinted(std::optional<QString> cartId, QList<LocalCartItem> printed) {
    OrderScreenView *screen = _screen.ifExists();
    if (!screen)
        co_return;
    screen->setCartItems(KitchenSendRules::markPrinted(screen->cartItems(), printed));
    if (!cartId)
        co_return;
    // A save like the screen's others: it reads the seat's cart first, so a guest's line that
    // arrived since the send's save stays.
    const std::shared_ptr<CartSaveQueue> saves = screen->saves(); // outlives the screen
    try {
        const std::optional<QString> marksStatus = QStringLiteral("checkout");
        co_await saves->save(marksStatus, CartSaveQueue::Carries::acceptedUnits);
    } catch (...) {
        orderSendLog(QStringLiteral("❌ Could not mark the printed lines: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<> OrderSend::printBeforeCheckout(AppServices &app) {
    QPointer<OrderSend> self(this);
    OrderScreenView *screen = _screen.ifExists();
    if (!screen)
        co_return;
    // Afresh, as the send does: printer addresses may have changed since the screen opened.
    const QString branchId = screen->branchId();
    const SlipInputs::Values inputs =
        co_await SlipInputs::read(app.posSettingsService(), app.currentStaff(), branchId, unknownStaffName);
    if (!self || !(screen = _screen.ifExists()))
        co_return;
    // Fallback settings have the monitor on: nothing printed, nothing marked; the checkout prints
    // what is still unprinted once the guest has paid.
    if (!OrderOutputMode::printsSlips(inputs.settings, OrderOutputMode::SlipRoad::orderScreen))
        co_return;
    const QList<LocalCartItem> lines = screen->cartItems();
    QCoro::Task<KitchenSlipPrinting::SlipRun> printing =
        KitchenSlipPrinting::printKitchenSlips(app, inputs.settings, lines, slipHeader(*screen, inputs.staffName), false);
    const KitchenSlipPrinting::SlipRun run = co_await std::move(printing);
    if (!self || !(screen = _screen.ifExists()))
        co_return;
    // Station by station: a slip that printed is not printed again after payment.
    const QList<LocalCartItem> printedUnits = run.printedOf(KitchenSendRules::sendList(lines));
    if (!printedUnits.isEmpty()) {
        // No cart on the backend yet: the "checkout" save carries the marks.
        const std::optional<QString> cartId = screen->currentCartId();
        co_await markPrinted(cartId, printedUnits);
    }
    // A slip the printer may hold is marked printed above: the checkout does not print it again,
    // and only its message does, when staff ask.
    tellMaybePrintedSlips(app, run);
    if (!self || (run.failed().isEmpty() && !run.broken) || !(screen = _screen.ifExists()))
        co_return;
    const bool kiosk = screen->isKioskMode();
    orderSendLog(QStringLiteral("⚠️ A slip did not print before checkout; its units stay unprinted"));
    const QList<KitchenSlipPrinting::StationSlip> failedSlips = run.failed();
    if (kiosk && !failedSlips.isEmpty()) {
        // A kiosk checkout prints no slips after payment: the message is where the slip lives on.
        for (const KitchenSlipPrinting::StationSlip &failed : failedSlips) {
            SlipFailureNotice::FailedSlip slip{failed.station, failed.slip, failed.printer};
            slip.printerName = failed.printerName;
            SlipFailureNotice::show({app.messages(), app.printing(), app.jobs()}, std::move(slip),
                                    SlipFailureNotice::notReadyHint(failed.reason));
        }
    } else if (_screen.shown()) {
        // The checkout prints the units still unprinted once the guest has paid, and tells staff
        // there if that fails too; a message here that could print them now would print them twice.
        const QString stations = failedStations(run);
        const QString what = stations.isEmpty() ? QStringLiteral("Küchen-/Thekenbon nicht gedruckt") : stations;
        app.messages().showToast(what + (kiosk ? QStringLiteral(" – bitte Küche informieren")
                                               : QStringLiteral(" – wird nach der Zahlung erneut gedruckt")),
                                 ToastType::Error, std::chrono::seconds(4));
    }
}

QCoro::Task<bool> OrderSend::printWhileLeaving(AppServices &app, std::shared_ptr<AsyncEvent> saved,
                                               std::shared_ptr<bool> saveWorked) {
    QPointer<OrderSend> self(this);
    OrderScreenView *screen = _screen.ifExists();
    if (!screen)
        co_return false;
    const QString branchId = screen->branchId();
    const SlipInputs::Values inputs =
        co_await SlipInputs::read(app.posSettingsService(), app.currentStaff(), branchId, unknownStaffName);
    if (!self || !(screen = _screen.ifShown()))
        co_return false;
    printPendingCancellations(app);
    if (!OrderOutputMode::printsSlips(inputs.settings, OrderOutputMode::SlipRoad::orderScreen)) {
        orderSendLog(QStringLiteral("Monitor mode: skipping auto-print on navigate back"));
        co_return true;
    }
    const QList<LocalCartItem> lines = screen->cartItems();
    const StationSlips::Header header = slipHeader(*screen, inputs.staffName);
    std::shared_ptr<CartSaveQueue> saves = screen->saves();
    app.jobs().run(orderSendComponent, [&app, settings = inputs.settings, lines, header, saves, saved, saveWorked,
                                        seat = screen->prefixedSeatId()]() -> QCoro::Task<> {
        const KitchenSlipPrinting::SlipRun run =
            co_await KitchenSlipPrinting::printKitchenSlips(app, settings, lines, header, false);
        if (!run.allPrinted())
            orderSendLog(QStringLiteral("⚠️ Background kitchen print error: a slip did not print"));
        co_await saved->wait();
        const QList<LocalCartItem> printedUnits = run.printedOf(KitchenSendRules::sendList(lines));
        if (!printedUnits.isEmpty() && *saveWorked)
            saves->countPrinted(printedUnits);
        // Staff have left the table: each slip that did not print stays on screen until it
        // prints, after the marks above, so a reprint from it reads them.
        holdFailedSlips(app, run, seat, saves->cartId());
        if (run.broken) {
            // The run broke off before it knew its slips: nothing to print again from a message.
            showSnackBarText(app.messages(),
                             QStringLiteral("Küchen-/Thekenbon nicht gedruckt (") + header.tableName +
                                 QStringLiteral(") – bitte am Tisch erneut senden"),
                             sendFailureRed, std::chrono::seconds(8));
        }
    });
    co_return true;
}

std::shared_ptr<AsyncEvent> OrderSend::printPendingCancellations(AppServices &app) {
    auto done = std::make_shared<AsyncEvent>();
    const OrderScreenView *screen = _screen.ifExists();
    if (_pendingCancellations.isEmpty() || !screen) {
        done->set();
        return done;
    }
    const QList<PendingCancellation> taken = _pendingCancellations;
    QList<LocalCartItem> cancelled;
    for (const PendingCancellation &entry : taken)
        cancelled.append(entry.item.copyWith(entry.quantity));
    const StationSlips::Header header{QString(), slipTableName(*screen), true};
    QPointer<OrderSend> self(this);
    app.jobs().run(orderSendComponent, [&app, self, branchId = screen->branchId(), cancelled, header, taken,
                                        done]() -> QCoro::Task<> {
        const bool printed = co_await KitchenSlipPrinting::printCombinedCancellation(app, branchId, cancelled, header);
        if (!printed)
            orderSendLog(QStringLiteral("⚠️ Background cancellation print error: a STORNO slip did not print"));
        if (self) {
            self->dropPendingCancellations(taken);
            if (!printed && self->_screen.shown())
                showSnackBarText(app.messages(), QStringLiteral("Storno-Druck fehlgeschlagen – bitte Küche informieren"), sendFailureRed);
        }
        done->set();
    });
    return done;
}

void OrderSend::dropPendingCancellations(const QList<PendingCancellation> &printed) {
    // Only the entries handed to the print leave; removals recorded meanwhile wait for the next.
    qsizetype matching = 0;
    while (matching < printed.size() && matching < _pendingCancellations.size() &&
           _pendingCancellations[matching].item == printed[matching].item &&
           _pendingCancellations[matching].quantity == printed[matching].quantity)
        ++matching;
    if (matching == 0)
        return;
    _pendingCancellations.remove(0, matching);
    emit changed();
}

QCoro::Task<> OrderSend::cancelAll(AppServices &app) {
    QPointer<OrderSend> self(this);
    const OrderScreenView *screen = _screen.ifExists();
    if (!screen)
        co_return;
    QList<LocalCartItem> printedLines;
    for (const LocalCartItem &line : screen->cartItems()) {
        if (line.printedUnits() > 0)
            printedLines.append(line);
    }
    const QString branchId = screen->branchId();
    const StationSlips::Header header = slipHeader(*screen, QString());
    // The seat is cleared first: a STORNO slip for units that stay on the bill would have the
    // kitchen cancel what the guest still pays for.
    try {
        QCoro::Task<> clearing = SeatCartWrites::of(app).clearSeat(screen->seatId(), orderSendComponent);
        co_await std::move(clearing);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderSendLog(QStringLiteral("❌ Error clearing the seat: ") + exceptionText(error));
        if (self && _screen.shown())
            showSnackBarText(app.messages(), QStringLiteral("Fehler beim Stornieren: ") + caughtErrorText(error), sendFailureRed);
        co_return;
    }
    if (!printedLines.isEmpty()) {
        app.jobs().run(orderSendComponent, [&app, branchId, printedLines, header]() -> QCoro::Task<> {
            co_await KitchenSlipPrinting::printFullCancellation(app, branchId, printedLines, header);
        });
    }
    OrderScreenView *shown = self ? _screen.ifShown() : nullptr;
    if (!shown)
        co_return;
    _pendingCancellations.clear();
    shown->setCartItems({});
    app.mapDataProvider().invalidate(branchId);
    shown->leaveTo(RoutePaths::map(branchId));
}
