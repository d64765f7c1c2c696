/*
 * Holds the rules that connect a QR order with its notice, its route and the cart lines that count
 * its printed units. An order item and a cart line belong together when product and side key match
 * and the line came through QR. claimedUnits packs that test with the quantity, and
 * withPrintedUnits applies it to the lines.
 */
#include "features/table_map/qr_order_notice.h"

#include "core/routing/route_paths.h"
#include "core/services/printing/receipt_item_of.h"

#include <QStringList>
#include <algorithm>

namespace QrOrderNotice {

namespace {
QString withoutFirst(QString id, const QString &part) {
    const qsizetype at = id.indexOf(part);
    if (at >= 0)
        id.remove(at, part.size());
    return id;
}
} // namespace

// Adds up quantities, not lines: 2 of one item and 3 of another give 5.
int unitCount(const NewQrOrderInfo &order) {
    int units = 0;
    for (const CartItem &item : order.newItems)
        units += item.quantity;
    return units;
}

SnackBar snackBar(const NewQrOrderInfo &order, std::function<void()> show) {
    SnackBar notice;
    notice.icon = QStringLiteral("qr_code");
    notice.title = QStringLiteral("Neue QR-Bestellung - ") + order.tableName;
    notice.text = QString::number(unitCount(order)) + QStringLiteral(" Artikel");
    notice.backgroundColor = background;
    notice.action = SnackBarAction{QStringLiteral("Anzeigen"), std::move(show)};
    return notice;
}

QString orderLocation(const QString &branchId, const QString &seatId) {
    // The longer prefix has to go first: "/seat/12" becomes "12", while removing "seat/" first
    // would leave "/12".
    const QString id = withoutFirst(withoutFirst(seatId, QStringLiteral("/seat/")), QStringLiteral("seat/"));
    return RoutePaths::order(branchId, id);
}

// The order counts: sides a, b give "a,b" and do not match a line that stores b, a.
QString sideKey(const CartItem &item) {
    QStringList ids;
    if (item.sides) {
        for (const CartItemSide &side : *item.sides)
            ids.append(side.id);
    }
    return ids.join(QLatin1Char(','));
}

QList<SeatUnitsClaim::Units> claimedUnits(const QList<CartItem> &items) {
    QList<SeatUnitsClaim::Units> units;
    for (const CartItem &item : items) {
        // Product and key are captured by value because the test is stored in the result and
        // outlives this loop. A line without the QR flag counts as ordered by staff.
        const auto carries = [productId = item.productId, key = sideKey(item)](const CartItem &line) {
            return line.orderedViaQR.value_or(false) && line.productId == productId && sideKey(line) == key;
        };
        // Takes the count as a parameter, so a slip line can show fewer units than the item's full
        // quantity.
        const auto slipLine = [item](int count) { return receiptItemOf(item, count, ReceiptLineTotal::productOnly); };
        units.append(SeatUnitsClaim::Units{item.quantity, carries, slipLine});
    }
    return units;
}

QList<CartItem> withPrintedUnits(QList<CartItem> lines, const QList<CartItem> &newItems) {
    return SeatUnitsClaim::spread(std::move(lines), claimedUnits(newItems)).lines;
}

} // namespace QrOrderNotice
