// The order screen's ways out with kitchen and bar: sending ("Absenden" and the back decision),
// the way back to the map with its background prints, the STORNO slips of removed printed units
// and the full cancellation.
#include "features/order/order_screen_state.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_handler.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "core/network/request_outcome.h"
#include "core/providers/current_staff_provider.h"
#include "core/providers/map_data_provider.h"
#include "core/routing/route_paths.h"
#include "core/services/cart_service.h"
#include "core/services/device_switch_notifier.h"
#include "core/services/pos_settings_service.h"
#include "core/utils/async_event.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/signal_wait.h"
#include "features/order/cart_save_queue.h"
#include "features/order/kitchen_send_rules.h"
#include "features/order/kitchen_slip_printing.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "core/dialogs/dialog_service.h"

#include <QPointer>

namespace {
const QString orderSendActionsComponent = QStringLiteral("OrderScreen");
const QColor red(QStringLiteral("#D32F2F"));

void orderSendActionsLog(const QString &message) { Log::line(orderSendActionsComponent, message); }


QString fullName(const QString &first, const QString &last) { return first + QLatin1Char(' ') + last; }
} // namespace

QString OrderScreenState::sendStaffName(const std::optional<StaffMember> &staff) const {
    if (staff)
        return staff->fullName();
    const AsyncValue<AuthState> &auth = services().authState().value();
    if (auth.hasData() && auth.data->user)
        return fullName(auth.data->user->firstName, auth.data->user->lastName);
    return {};
}

QString OrderScreenState::slipTableName() const { return KitchenSendRules::tableName(_seat, _seatId); }

QCoro::Task<> OrderScreenState::sendToKitchen() {
    if (isKioskMode() || _cartItems.isEmpty() || _isSending)
        co_return;
    QPointer<OrderScreenState> self(this);
    AppServices &app = services();
    _isSending = true;
    emit changed();

    const AsyncValue<AuthState> &auth = app.authState().value();
    if (!auth.hasData() || !auth.data->user || auth.isLoading) {
        showSnackBarText(app.messages(), QStringLiteral("Bitte erneut anmelden"));
        _isSending = false;
        emit changed();
        co_return;
    }
    try {
        if (!hasUnprintedUnits() && _pendingCancellations.isEmpty()) {
            co_await navigateBackToMap();
            co_return;
        }
        const QList<LocalCartItem> sent = KitchenSendRules::sendList(_cartItems);
        co_await saveCart(QStringLiteral("checkout"));
        if (!self)
            co_return;

        // The settings afresh and the staff member, at the same time.
        QCoro::Task<POSSettings> settingsLoad = app.posSettingsService().loadSettings(_branchId);
        QCoro::Task<CurrentStaff> staffLoad = app.currentStaff().read();
        const POSSettings settings = co_await std::move(settingsLoad);
        CurrentStaff staff;
        try {
            staff = co_await std::move(staffLoad);
        } catch (...) {
        }
        if (!self)
            co_return;
        const QString staffName = sendStaffName(staff);
        printPendingCancellations();

        bool printFailed = false;
        QString failureText = QStringLiteral("Druck fehlgeschlagen – bitte erneut senden");
        bool slipsPrinted = false;
        const std::optional<QString> cartId = currentCartId();
        if (settings.isFallback) {
            // Settings that could not be read say nothing about the branch's printers: nothing
            // is marked printed, so the next send prints these units.
            orderSendActionsLog(QStringLiteral("❌ POS settings could not be loaded: nothing is marked printed"));
            printFailed = true;
        } else if (!KitchenSendRules::printsSlips(settings)) {
            if (cartId)
                co_await markItemsAsPrinted(*cartId, sent);
        } else {
            slipsPrinted = true;
            const KitchenSlipPrinting::SlipContext context{staffName, slipTableName(), !isKioskMode()};
            const KitchenSlipPrinting::SlipRun run =
                co_await KitchenSlipPrinting::printKitchenSlips(app, settings, sent, context, true);
            if (!self)
                co_return;
            // Station by station: the units of a slip that printed count as printed even when
            // the other station's failed, so the next send prints only what is still missing.
            const QList<LocalCartItem> printedUnits = run.printedOf(sent);
            if (!printedUnits.isEmpty() && cartId)
                co_await markItemsAsPrinted(*cartId, printedUnits);
            printFailed = !run.allPrinted();
            // Which slip did not print: the next send prints its units alone.
            QStringList stations;
            for (const KitchenSlipPrinting::StationSlip &failed : run.failed())
                stations.append(SlipFailureNotice::title(failed.station));
            if (!stations.isEmpty())
                failureText = stations.join(QStringLiteral(", ")) + QStringLiteral(" – bitte erneut senden");
        }
        if (!self || !isShown())
            co_return;
        if (printFailed)
            app.messages().showToast(failureText, ToastType::Error, std::chrono::seconds(4));
        else
            app.messages().showToast(slipsPrinted ? QStringLiteral("Küchen-/Thekenbon wird gedruckt...")
                                                  : QStringLiteral("Bestellung an Küche gesendet"),
                                     ToastType::Success, std::chrono::seconds(1));
        runTask(redirectAfterOrder(), orderSendActionsComponent);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderSendActionsLog(QStringLiteral("❌ Error sending to kitchen: ") + exceptionText(error));
        if (!self)
            co_return;
        if (isShown()) {
            // Slips print only after the "checkout" save has been answered, so nothing was printed
            // and sending again prints each unit once, whether or not the save reached the backend.
            if (outcomeUnknown(error))
                showSnackBarText(app.messages(), QStringLiteral("Fehler beim Senden: ") + KitchenSendRules::unknownOutcomeHint,
                                 red, std::chrono::seconds(8));
            else
                showSnackBarText(app.messages(), QStringLiteral("Fehler beim Senden: ") + caughtErrorText(error), red);
        }
        _isSending = false;
        emit changed();
    }
}

QCoro::Task<> OrderScreenState::markItemsAsPrinted(QString cartId, QList<LocalCartItem> sent) {
    QPointer<OrderScreenState> self(this);
    std::shared_ptr<CartSaveQueue> saves = _saves;
    const QList<LocalCartItem> marked = KitchenSendRules::markPrinted(_cartItems, sent);
    try {
        const std::optional<QString> updatedAt = co_await services().cartService().updateCart(
            cartId, KitchenSendRules::markingItems(marked), QStringLiteral("checkout"));
        saves->setLastKnownUpdatedAt(updatedAt);
    } catch (...) {
        orderSendActionsLog(QStringLiteral("❌ Could not mark the sent lines printed: ") + exceptionText(std::current_exception()));
    }
    if (!self || !isShown())
        co_return;
    _cartItems = KitchenSendRules::markPrinted(_cartItems, sent);
    emit changed();
}

QCoro::Task<> OrderScreenState::redirectAfterOrder() { co_await leaveAfterOrder(_branchId); }

std::shared_ptr<AsyncEvent> OrderScreenState::printPendingCancellations() {
    auto done = std::make_shared<AsyncEvent>();
    if (_pendingCancellations.isEmpty()) {
        done->set();
        return done;
    }
    const QList<PendingCancellation> taken = _pendingCancellations;
    QList<LocalCartItem> cancelled;
    for (const PendingCancellation &entry : taken)
        cancelled.append(entry.item.copyWith(entry.quantity));
    const KitchenSlipPrinting::SlipContext context{QString(), slipTableName(), true};
    QPointer<OrderScreenState> self(this);
    AppServices &app = services();
    app.jobs().run(orderSendActionsComponent, [&app, self, branchId = _branchId, cancelled, context, taken, done]() -> QCoro::Task<> {
        const bool printed = co_await KitchenSlipPrinting::printCombinedCancellation(app, branchId, cancelled, context);
        if (!printed)
            orderSendActionsLog(QStringLiteral("⚠️ Background cancellation print error: a STORNO slip did not print"));
        if (self) {
            self->dropPendingCancellations(taken);
            if (!printed && self->isShown())
                showSnackBarText(app.messages(), QStringLiteral("Storno-Druck fehlgeschlagen – bitte Küche informieren"), red);
        }
        done->set();
    });
    return done;
}

void OrderScreenState::dropPendingCancellations(const QList<PendingCancellation> &printed) {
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

QCoro::Task<> OrderScreenState::navigateBackToMap() {
    QPointer<OrderScreenState> self(this);
    if (!isShown())
        co_return;
    AppServices &app = services();
    const bool unprinted = hasUnprintedUnits();
    const bool cartChanged = hasCartChanged();

    // Kitchen and bar slips of the unprinted units print beside the final save; their lines are
    // marked printed once both have ended, even after the screen has gone.
    auto saved = std::make_shared<AsyncEvent>();
    auto saveWorked = std::make_shared<bool>(false);
    if ((cartChanged || !_pendingCancellations.isEmpty()) && unprinted && !_cartItems.isEmpty()) {
        orderSendActionsLog(QStringLiteral("Auto-printing before navigating back..."));
        QCoro::Task<POSSettings> settingsLoad = app.posSettingsService().loadSettings(_branchId);
        QCoro::Task<CurrentStaff> staffLoad = app.currentStaff().read();
        const POSSettings settings = co_await std::move(settingsLoad);
        CurrentStaff staff;
        try {
            staff = co_await std::move(staffLoad);
        } catch (...) {
        }
        if (!self || !isShown())
            co_return;
        printPendingCancellations();
        if (!KitchenSendRules::printsSlips(settings)) {
            orderSendActionsLog(QStringLiteral("Monitor mode: skipping auto-print on navigate back"));
        } else {
            const QList<LocalCartItem> lines = _cartItems;
            const KitchenSlipPrinting::SlipContext context{staff ? staff->fullName() : QStringLiteral("POS User"),
                                                           slipTableName(), !isKioskMode()};
            std::shared_ptr<CartSaveQueue> saves = _saves;
            app.jobs().run(orderSendActionsComponent, [&app, settings, lines, context, saves, saved, saveWorked]() -> QCoro::Task<> {
                const KitchenSlipPrinting::SlipRun run =
                    co_await KitchenSlipPrinting::printKitchenSlips(app, settings, lines, context, false);
                if (!run.allPrinted()) {
                    orderSendActionsLog(QStringLiteral("⚠️ Background kitchen print error: a slip did not print"));
                    // Staff have left the table: its units stay unprinted, and they are told where.
                    QStringList stations;
                    for (const KitchenSlipPrinting::StationSlip &failed : run.failed())
                        stations.append(SlipFailureNotice::title(failed.station));
                    const QString what = stations.isEmpty() ? QStringLiteral("Küchen-/Thekenbon nicht gedruckt")
                                                            : stations.join(QStringLiteral(", "));
                    showSnackBarText(app.messages(), what + QStringLiteral(" (") + context.tableName +
                                         QStringLiteral(") – bitte am Tisch erneut senden"),
                                     red, std::chrono::seconds(8));
                }
                co_await saved->wait();
                const QList<LocalCartItem> printedUnits = run.printedOf(KitchenSendRules::sendList(lines));
                if (printedUnits.isEmpty() || !*saveWorked || !saves->cartId())
                    co_return;
                const QList<LocalCartItem> marked = KitchenSendRules::markPrinted(lines, printedUnits);
                try {
                    saves->setLastKnownUpdatedAt(co_await app.cartService().updateCart(
                        *saves->cartId(), KitchenSendRules::markingItems(marked), QStringLiteral("checkout")));
                } catch (...) {
                    orderSendActionsLog(QStringLiteral("❌ Could not mark the printed lines: ") + exceptionText(std::current_exception()));
                }
            });
        }
    } else if (!_pendingCancellations.isEmpty()) {
        orderSendActionsLog(QStringLiteral("Auto-printing cancellations in background..."));
        printPendingCancellations();
    }

    if (hasCartChanged() || !_pendingCancellations.isEmpty()) {
        try {
            co_await saveCart();
            *saveWorked = true;
            saved->set();
        } catch (...) {
            saved->set();
            const std::exception_ptr error = std::current_exception();
            orderSendActionsLog(QStringLiteral("❌ Could not save before leaving: ") + exceptionText(error));
            if (self && isShown())
                ErrorHandler::showErrorSnackBar(app.messages(), error);
            co_return;
        }
    } else {
        *saveWorked = true;
        saved->set();
    }
    if (!self || !isShown())
        co_return;
    app.mapDataProvider().invalidate(_branchId);
    go(RoutePaths::map(_branchId));
}

QCoro::Task<> OrderScreenState::showClearCartDialog() {
    QPointer<OrderScreenState> self(this);
    const std::optional<QVariant> answer = co_await services().dialogs().open(std::make_unique<ConfirmDialogState>(
        QStringLiteral("Warenkorb löschen?"), QStringLiteral("Möchten Sie den gesamten Warenkorb wirklich löschen?"),
        QStringLiteral("Abbrechen"), QStringLiteral("Stornieren"), true));
    if (!self || !answer || !isShown())
        co_return;
    co_await doStornieren();
}

QCoro::Task<> OrderScreenState::doStornieren() {
    QPointer<OrderScreenState> self(this);
    AppServices &app = services();
    QList<LocalCartItem> printedLines;
    for (const LocalCartItem &line : _cartItems) {
        if (line.printedUnits() > 0)
            printedLines.append(line);
    }
    const QString branchId = _branchId;
    const KitchenSlipPrinting::SlipContext context{QString(), slipTableName(), !isKioskMode()};
    // The seat is cleared first: a STORNO slip for units that stay on the bill would have the
    // kitchen cancel what the guest still pays for.
    try {
        co_await app.cartService().clearSeat(_seatId);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderSendActionsLog(QStringLiteral("❌ Error clearing the seat: ") + exceptionText(error));
        if (self && isShown())
            showSnackBarText(app.messages(), QStringLiteral("Fehler beim Stornieren: ") + caughtErrorText(error), red);
        co_return;
    }
    if (!printedLines.isEmpty()) {
        app.jobs().run(orderSendActionsComponent, [&app, branchId, printedLines, context]() -> QCoro::Task<> {
            co_await KitchenSlipPrinting::printFullCancellation(app, branchId, printedLines, context);
        });
    }
    if (!self || !isShown())
        co_return;
    _pendingCancellations.clear();
    _cartItems.clear();
    emit changed();
    app.mapDataProvider().invalidate(_branchId);
    go(RoutePaths::map(_branchId));
}
