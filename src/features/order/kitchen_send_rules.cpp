#include "features/order/kitchen_send_rules.h"

#include "core/models/catalogue_data.h"
#include "core/services/printing/receipt_item_of.h"

#include <QStringList>
#include <algorithm>

namespace KitchenSendRules {
namespace {
const Product *productOf(const LocalCartItem &line, const CatalogueData *catalogue) {
    return catalogue ? catalogue->productById(line.productId) : nullptr;
}

QString sideKey(const LocalCartItem &line) {
    QStringList ids;
    for (const Side &side : line.sides)
        ids.append(side.id);
    ids.sort();
    return ids.join(QLatin1Char(','));
}
} // namespace

bool printsSlips(const POSSettings &settings) {
    if (!settings.orderOutputMode)
        return !settings.monitorEnabled;
    const QString mode = settings.orderOutputMode->toLower();
    return mode != QStringLiteral("monitor-only") && mode != QStringLiteral("monitor");
}

double stationRate(const LocalCartItem &line, const CatalogueData *catalogue) {
    const Product *product = productOf(line, catalogue);
    return product ? product->tax : line.tax;
}

bool isBarRate(double rate) { return rate == 20.0; }

bool isDepositArticle(const LocalCartItem &line, const CatalogueData *catalogue) {
    const Product *product = productOf(line, catalogue);
    return product && product->isDepositArticle;
}

int unprintedUnits(const LocalCartItem &line) { return line.quantity - line.printedUnits(); }

QList<LocalCartItem> sendList(const QList<LocalCartItem> &lines) {
    QList<LocalCartItem> sent;
    for (const LocalCartItem &line : lines) {
        if (unprintedUnits(line) <= 0)
            continue;
        LocalCartItem copy = line;
        copy.quantity = unprintedUnits(line);
        copy.printedQuantity = 0;
        sent.append(copy);
    }
    return sent;
}

ReceiptItem slipItem(const LocalCartItem &line, int units) {
    return receiptItemOf(line.toCartItem(), units, ReceiptLineTotal::productOnly);
}

StationSlips splitByStation(const QList<LocalCartItem> &lines, const CatalogueData *catalogue,
                            const std::function<int(const LocalCartItem &)> &units, bool withDeposits) {
    StationSlips slips;
    for (const LocalCartItem &line : lines) {
        const int count = units(line);
        if (count <= 0 || (!withDeposits && isDepositArticle(line, catalogue)))
            continue;
        (isBarRate(stationRate(line, catalogue)) ? slips.bar : slips.kitchen).append(slipItem(line, count));
    }
    return slips;
}

StationLines linesByStation(const QList<LocalCartItem> &lines, const CatalogueData *catalogue,
                            const std::function<int(const LocalCartItem &)> &units) {
    StationLines stations;
    for (const LocalCartItem &line : lines) {
        const int count = units(line);
        if (count <= 0 || isDepositArticle(line, catalogue))
            continue;
        LocalCartItem carried = line;
        carried.quantity = count;
        carried.printedQuantity = 0;
        (isBarRate(stationRate(line, catalogue)) ? stations.bar : stations.kitchen).append(carried);
    }
    return stations;
}

bool sameSides(const LocalCartItem &a, const LocalCartItem &b) {
    return a.sides.size() == b.sides.size() && sideKey(a) == sideKey(b);
}

QString tableName(const std::optional<Seat> &seat, const QString &seatId) {
    return seat ? seat->name : QStringLiteral("Tisch ") + seatId;
}

QList<LocalCartItem> markPrinted(const QList<LocalCartItem> &lines, const QList<LocalCartItem> &sent) {
    QList<LocalCartItem> marked = lines;
    for (LocalCartItem &line : marked) {
        const QString key = sideKey(line);
        int carried = 0;
        bool matches = false;
        for (const LocalCartItem &unit : sent) {
            if (unit.productId == line.productId && unit.sides.size() == line.sides.size() && sideKey(unit) == key) {
                matches = true;
                carried += unit.quantity;
            }
        }
        if (matches)
            line.printedQuantity = std::min(line.quantity, line.printedUnits() + carried);
    }
    return marked;
}

QList<CartItem> markingItems(const QList<LocalCartItem> &lines) {
    QList<CartItem> items;
    for (const LocalCartItem &line : lines) {
        CartItem item = line.toCartItem();
        item.acceptedQuantity = line.acceptedQuantity;
        items.append(item);
    }
    return items;
}

} // namespace KitchenSendRules
