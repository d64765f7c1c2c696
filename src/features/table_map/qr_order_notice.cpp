#include "features/table_map/qr_order_notice.h"

#include "core/routing/route_paths.h"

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
    const QString id = withoutFirst(withoutFirst(seatId, QStringLiteral("/seat/")), QStringLiteral("seat/"));
    return RoutePaths::order(branchId, id);
}

QString sideKey(const CartItem &item) {
    QStringList ids;
    if (item.sides) {
        for (const CartItemSide &side : *item.sides)
            ids.append(side.id);
    }
    return ids.join(QLatin1Char(','));
}

namespace {
// Spreads each new item's units over the QR lines with room, as withPrintedUnits tells; gives
// how many units of each new item found room.
QList<int> spreadQrUnits(QList<CartItem> &lines, const QList<CartItem> &newItems) {
    QList<int> placed;
    for (const CartItem &newItem : newItems) {
        int left = newItem.quantity;
        const QString key = sideKey(newItem);
        for (CartItem &line : lines) {
            if (left <= 0)
                break;
            if (!line.orderedViaQR.value_or(false) || line.productId != newItem.productId || sideKey(line) != key)
                continue;
            const int printed = line.printedQuantity.value_or(0);
            const int room = line.quantity - printed;
            if (room <= 0)
                continue;
            const int taken = std::min(room, left);
            line = line.copyWith(std::nullopt, printed + taken);
            left -= taken;
        }
        placed.append(std::max(0, newItem.quantity - left));
    }
    return placed;
}
} // namespace

QList<CartItem> withPrintedUnits(QList<CartItem> lines, const QList<CartItem> &newItems) {
    spreadQrUnits(lines, newItems);
    return lines;
}

Claim claimUnits(const QList<CartItem> &lines, const QList<CartItem> &wanted) {
    Claim claim{lines, {}};
    const QList<int> placed = spreadQrUnits(claim.lines, wanted);
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (placed[i] > 0)
            claim.claimed.append(wanted[i].copyWith(placed[i]));
    }
    return claim;
}

QList<CartItem> withUnitsUnprintedAgain(QList<CartItem> lines, const QList<CartItem> &claimed) {
    for (const CartItem &item : claimed) {
        int left = item.quantity;
        const QString key = sideKey(item);
        for (auto line = lines.rbegin(); line != lines.rend() && left > 0; ++line) {
            if (!line->orderedViaQR.value_or(false) || line->productId != item.productId || sideKey(*line) != key)
                continue;
            const int printed = line->printedQuantity.value_or(0);
            const int taken = std::min(printed, left);
            if (taken <= 0)
                continue;
            *line = line->copyWith(std::nullopt, printed - taken);
            left -= taken;
        }
    }
    return lines;
}

} // namespace QrOrderNotice
