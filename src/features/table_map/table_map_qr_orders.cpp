// QR orders on the table map: after each map data of a non-kiosk branch that the page has not
// checked yet, the new QR units are signalled once, announced per table, printed per table on
// the branch's printer (those another device has not printed and counted already), and, once a
// slip is out, counted as printed on the backend. A slip that finds no printer or does not print
// is told in the staying slip message, whose "Erneut drucken" prints the units still unprinted.
#include "features/table_map/table_map_qr_orders.h"

#include "core/app_services.h"
#include "core/error/message_center.h"
#include "core/services/printer_provider.h"
#include "core/services/printer_service.h"
#include "core/services/qr_order_notification_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/services/slip_failure_notice.h"
#include "features/table_map/qr_held_units.h"
#include "features/table_map/qr_order_notice.h"
#include "shared/cart/seat_cart_writes.h"

namespace {
const QString tableMapQrOrdersComponent = QStringLiteral("TableMapScreen");

QCoro::Task<std::optional<SlipTarget>> qrSlipTarget(QPointer<AppServices> services, QString branchId) {
    if (!services)
        co_return std::nullopt;
    const std::optional<PrinterService> printer =
        co_await services->printerProviders().branchPrinterServiceProvider(branchId);
    if (!printer)
        co_return std::nullopt;
    co_return SlipTarget::givenPrinter(*printer);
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
    try {
        const std::optional<PrinterService> printer =
            co_await app.printerProviders().branchPrinterServiceProvider(branchId);
        if (!alive)
            co_return;
        if (!printer) {
            Log::line(tableMapQrOrdersComponent, QStringLiteral("No printer configured for QR order"));
            tellQrSlipNotPrinted(app, branchId, order);
            co_return;
        }
        const bool printed = co_await app.qrOrderNotifications().printQrOrder(order, *printer);
        if (!alive)
            co_return;
        if (!printed) {
            // The units stay due for the table's next kitchen send; staff are told now.
            tellQrSlipNotPrinted(app, branchId, order);
            co_return;
        }
        app.jobs().run(tableMapQrOrdersComponent, [&app, order] { return markQrItemsAsPrinted(app, order); });
    } catch (...) {
        Log::line(tableMapQrOrdersComponent, QStringLiteral("Error printing QR order: ") + exceptionText(std::current_exception()));
        if (alive)
            tellQrSlipNotPrinted(app, branchId, order);
    }
}

void TableMapQrOrders::tellQrSlipNotPrinted(AppServices &app, const QString &branchId, const NewQrOrderInfo &order) {
    SlipFailureNotice::FailedSlip failed{SlipFailureNotice::Station::kitchen,
                                         app.qrOrderNotifications().slipOf(order), {},
                                         std::make_shared<QrHeldUnits>(app, order)};
    failed.origin = QStringLiteral("QR-Bestellung");
    failed.topic = QStringLiteral("qr-slip ") + order.orderId + QLatin1Char(' ') + order.seatId;
    // The printer the QR slips take, asked anew at the reprint: staff may have set one since.
    const QPointer<AppServices> services(&app);
    failed.findTarget = [services, branchId] { return qrSlipTarget(services, branchId); };
    SlipFailureNotice::show({app.messages(), app.printing(), app.jobs()}, std::move(failed));
}

QCoro::Task<> TableMapQrOrders::markQrItemsAsPrinted(AppServices &app, NewQrOrderInfo order) {
    try {
        // The save replaces every line of the cart: it starts from the backend's copy of now, read
        // in the seat's turn, so a line another device or an order screen of this till added since
        // the map loaded, or an earlier marking, stays. Nothing is written when nothing is left to
        // count (a kitchen send printed the units meanwhile).
        const QList<CartItem> printedNow = order.itemsToPrint;
        const SeatCartWrites::Raise raise = [printedNow](const QList<CartItem> &lines) {
            return QrOrderNotice::withPrintedUnits(lines, printedNow);
        };
        const SeatCartWrites::Raised raised = co_await SeatCartWrites::of(app).raisePrinted(
            order.seatId, order.orderId, raise, SeatCartWrites::MarkStatus::asStored, tableMapQrOrdersComponent);
        if (raised == SeatCartWrites::Raised::otherCart)
            Log::line(tableMapQrOrdersComponent, QStringLiteral("Error marking QR items as printed: the open cart of ") + order.seatId +
                                     QStringLiteral(" is no longer ") + order.orderId);
    } catch (...) {
        Log::line(tableMapQrOrdersComponent,
                  QStringLiteral("Error marking QR items as printed: ") + exceptionText(std::current_exception()));
    }
}
