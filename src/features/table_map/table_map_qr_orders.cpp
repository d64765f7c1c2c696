// QR orders on the table map: after each map data of a non-kiosk branch that the page has not
// checked yet, the new QR units are signalled once, announced per table, claimed on the backend
// (counted as printed, as far as another device has not counted them already) and printed per
// table on the branch's printer; a slip that did not print gives its claim back and is told in
// the staying slip message, whose "Erneut drucken" claims and prints the units still unprinted.
#include "features/table_map/table_map_qr_orders.h"

#include "core/app_services.h"
#include "core/error/message_center.h"
#include "core/services/printer_provider.h"
#include "core/services/printer_service.h"
#include "core/services/qr_order_notification_service.h"
#include "core/services/slip_failure_notice.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "features/table_map/qr_order_notice.h"
#include "shared/cart/seat_cart_writes.h"
#include "shared/cart/seat_units_claim.h"

namespace {
const QString tableMapQrOrdersComponent = QStringLiteral("TableMapScreen");

QCoro::Task<std::optional<SlipTarget>> qrSlipTarget(QPointer<AppServices> services, QString branchId) {
    if (!services)
        co_return std::nullopt;
    const std::optional<PrinterService> printer =
        co_await services->printerProviders().branchPrinterServiceProvider(branchId);
    if (!printer)
        co_return std::nullopt;
    co_return SlipTarget::givenPrinter(SlipPrinterRule::SlipRoad::qrOrder, *printer);
}
} // namespace

TableMapQrOrders::TableMapQrOrders(ScreenState &screen, TableMapView &view) : QObject(&screen), _screen(screen, view) {}

void TableMapQrOrders::check(AppServices &app, const MapDataProvider::Value &data) {
    TableMapView *map = activeMap(_screen);
    if (!map || !data)
        return;
    QrOrderNotificationService &notifications = app.qrOrderNotifications();
    // The check answers at once, so two checks never interleave and a unit is announced once.
    const QList<NewQrOrderInfo> orders = notifications.checkForNewQrOrders(data->carts, data->seats);
    if (orders.isEmpty())
        return;
    map->runPartTask(notifications.playNotificationSound());
    const QString branchId = map->branchId();
    for (const NewQrOrderInfo &order : orders) {
        if (!activeMap(_screen))
            return;
        // Pressed after the map has gone, "Anzeigen" only closes the notice: nobody is pulled
        // out of the order or checkout they are working in.
        const QString location = QrOrderNotice::orderLocation(branchId, order.seatId);
        app.messages().showSnackBar(QrOrderNotice::snackBar(order, [screen = _screen, location] {
            if (TableMapView *shown = activeMap(screen))
                shown->goTo(location);
        }));
        // Each table prints beside the others and to its end even when the map goes meanwhile.
        app.jobs().run(tableMapQrOrdersComponent, [&app, branchId, order] { return printQrOrder(app, branchId, order); });
    }
}

QCoro::Task<> TableMapQrOrders::printQrOrder(AppServices &app, QString branchId, NewQrOrderInfo order) {
    if (order.itemsToPrint.isEmpty()) {
        Log::line(tableMapQrOrdersComponent, QStringLiteral("QR order for ") + order.tableName +
                                                 QStringLiteral(" already printed by another device"));
        co_return;
    }
    // The job may outlive the run's services (the app closing during a slow print).
    const QPointer<AppServices> alive(&app);
    // Until a claim is written, the message's reprint claims the order's units itself.
    const auto heldUnits = [&app, &order](const QList<CartItem> &items) {
        return std::make_shared<SeatUnitsClaim>(app, order.seatId, order.orderId, QrOrderNotice::claimedUnits(items),
                                                tableMapQrOrdersComponent);
    };
    const auto unclaimed = [&heldUnits, &order] { return heldUnits(order.itemsToPrint); };
    try {
        const std::optional<PrinterService> printer =
            co_await app.printerProviders().branchPrinterServiceProvider(branchId);
        if (!alive)
            co_return;
        if (!printer) {
            Log::line(tableMapQrOrdersComponent, QStringLiteral("No printer configured for QR order"));
            tellQrSlipNotPrinted(app, branchId, order, unclaimed());
            co_return;
        }
        // In the seat's print turn, after any send or reprint of the seat on this till.
        QCoro::Task<std::shared_ptr<TurnGate::Pass>> entering = SeatCartWrites::of(app).enterPrintTurn(order.seatId);
        const std::shared_ptr<TurnGate::Pass> printTurn = co_await std::move(entering);
        if (!alive)
            co_return;
        // The units are counted printed on the backend before the slip prints, in the seat's turn
        // on the cart as it stands: another till that read the same map claims nothing after this
        // one and prints nothing.
        const std::shared_ptr<SeatUnitsClaim> claim = unclaimed();
        QCoro::Task<QList<int>> claiming = claim->claimUnits();
        const QList<int> counted = co_await std::move(claiming);
        if (!alive)
            co_return;
        QList<CartItem> claimed;
        for (qsizetype item = 0; item < order.itemsToPrint.size(); ++item) {
            if (counted[item] > 0)
                claimed.append(order.itemsToPrint[item].copyWith(counted[item]));
        }
        if (claimed.isEmpty()) {
            Log::line(tableMapQrOrdersComponent, QStringLiteral("QR order for ") + order.tableName +
                                                     QStringLiteral(" already printed by another device"));
            co_return;
        }
        NewQrOrderInfo toPrint = order;
        toPrint.itemsToPrint = claimed;
        QCoro::Task<bool> printing = app.qrOrderNotifications().printQrOrder(toPrint, *printer);
        const bool printed = co_await std::move(printing);
        if (!alive || printed)
            co_return;
        const QString printerName = networkPrinterName(printer->ipAddress(), printer->port());
        // Not printed: the claim is given back, so the table's next kitchen send or the message
        // prints the units; staff are told now.
        QCoro::Task<bool> giving = claim->release();
        const bool givenBack = co_await std::move(giving);
        if (!alive)
            co_return;
        if (givenBack) {
            Log::line(tableMapQrOrdersComponent, QStringLiteral("⚠️ QR slip for ") + order.tableName +
                                                     QStringLiteral(" not printed: its units count as unprinted again"));
            tellQrSlipNotPrinted(app, branchId, toPrint,
                                 heldUnits(claimed), {}, printerName);
        } else {
            Log::line(tableMapQrOrdersComponent, QStringLiteral("❌ QR slip for ") + order.tableName +
                                                     QStringLiteral(" not printed, and its units still count as printed"));
            tellQrSlipNotPrinted(app, branchId, toPrint, std::make_shared<SlipFailureNotice::ClaimedUnits>(),
                                 SlipFailureNotice::claimKeptHint(), printerName);
        }
    } catch (...) {
        Log::line(tableMapQrOrdersComponent, QStringLiteral("Error printing QR order: ") + exceptionText(std::current_exception()));
        if (alive)
            tellQrSlipNotPrinted(app, branchId, order, unclaimed());
    }
}

void TableMapQrOrders::tellQrSlipNotPrinted(AppServices &app, const QString &branchId, const NewQrOrderInfo &order,
                                            std::shared_ptr<SlipFailureNotice::HeldUnits> held, const QString &hint,
                                            const QString &printerName) {
    SlipFailureNotice::FailedSlip failed{SlipFailureNotice::Station::kitchen,
                                         app.qrOrderNotifications().slipOf(order), {}, std::move(held)};
    failed.origin = QStringLiteral("QR-Bestellung");
    failed.printerName = printerName;
    failed.topic = QStringLiteral("qr-slip ") + order.orderId + QLatin1Char(' ') + order.seatId;
    // The printer the QR slips take, asked anew at the reprint: staff may have set one since.
    const QPointer<AppServices> services(&app);
    failed.findTarget = [services, branchId] { return qrSlipTarget(services, branchId); };
    SlipFailureNotice::show({app.messages(), app.printing(), app.jobs()}, std::move(failed), hint);
}
