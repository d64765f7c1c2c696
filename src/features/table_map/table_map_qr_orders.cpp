// QR orders on the table map: after each map data of a non-kiosk branch that the page has not
// checked yet, the new QR units are signalled once, announced per table, printed per table on
// the branch's printer (those another device has not printed and counted already), and, once a
// slip is out, counted as printed on the backend.
#include "features/table_map/table_map_qr_orders.h"

#include "core/app_services.h"
#include "core/error/message_center.h"
#include "core/services/printer_provider.h"
#include "core/services/printer_service.h"
#include "core/services/qr_order_notification_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "features/table_map/qr_order_notice.h"
#include "shared/cart/seat_cart_writes.h"

namespace {
const QString tableMapQrOrdersComponent = QStringLiteral("TableMapScreen");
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
    try {
        const std::optional<PrinterService> printer =
            co_await app.printerProviders().branchPrinterServiceProvider(branchId);
        if (!printer) {
            Log::line(tableMapQrOrdersComponent, QStringLiteral("No printer configured for QR order"));
            co_return;
        }
        const bool printed = co_await app.qrOrderNotifications().printQrOrder(order, *printer);
        if (!printed)
            co_return; // the units stay due for the table's next kitchen send
        app.jobs().run(tableMapQrOrdersComponent, [&app, order] { return markQrItemsAsPrinted(app, order); });
    } catch (...) {
        Log::line(tableMapQrOrdersComponent, QStringLiteral("Error printing QR order: ") + exceptionText(std::current_exception()));
    }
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
