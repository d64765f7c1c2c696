/*
 * Prepares a pre-order's texts once, at construction, for a dialog that only reads them. The
 * heading fields are filled first and the items after them, so a failure while reading items
 * leaves the heading usable and puts its message in the error text. Item and side names are read
 * through one strict helper, whose exception ends the whole reading.
 */
#include "features/table_map/pre_order_details_dialog_state.h"

#include "core/utils/exception_text.h"
#include "core/utils/json_reader.h"
#include "features/table_map/pre_order_texts.h"

namespace {
// The details read names strictly: missing is empty (a product "?"), another type fails.
QString textOf(const Json &entry, const char *key, const QString &missing) {
    const auto found = entry.find(key);
    // An explicit null counts as missing; only a present value of another type throws.
    if (found == entry.end() || found->is_null())
        return missing;
    if (!found->is_string())
        throw JsonReadError(QStringLiteral("Vorbestellung: \"%1\" ist kein Text").arg(QLatin1String(key)));
    return QString::fromStdString(found->get<std::string>());
}
} // namespace

PreOrderDetailsDialogState::PreOrderDetailsDialogState(const Seat &seat, const QDateTime &now, QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/table_map/PreOrderDetailsDialog.qml")), true, parent),
      _name(seat.name),
      _timeText(PreOrderTexts::formatScheduledTime(seat.preOrderScheduledFor, now)),
      _statusLabel(PreOrderTexts::statusLabel(seat.preOrderStatus)),
      _statusColor(PreOrderTexts::statusColor(seat.preOrderStatus)),
      _notes(seat.preOrderNotes.value_or(QString())) {
    // Without items the list, the total and the error all stay empty.
    try {
        if (seat.preOrderItems && !seat.preOrderItems->isEmpty())
            readItems(*seat.preOrderItems);
    } catch (...) {
        // Items read before the failure are dropped, so no partial list is shown beside the error.
        _items.clear();
        _error = exceptionText(std::current_exception());
    }
}

void PreOrderDetailsDialogState::readItems(const QList<Json> &items) {
    for (const Json &item : items) {
        if (!item.is_object())
            continue;
        const double quantity = PreOrderTexts::itemQuantity(item);
        QVariantList sides;
        const auto sideList = item.find("sides");
        // Sides that are absent or not an array count as none, and entries that are not objects
        // are skipped; neither is an error, unlike a name of the wrong type.
        if (sideList != item.end() && sideList->is_array()) {
            for (const Json &side : *sideList) {
                if (!side.is_object())
                    continue;
                // The item's quantity goes into the side's amount, as the side's line total is
                // worked out for the whole item line.
                sides.append(QVariantMap{
                    {QStringLiteral("name"), textOf(side, "name", QString())},
                    {QStringLiteral("amount"), PreOrderTexts::formatAmount(PreOrderTexts::sideLineTotal(side, quantity))}});
            }
        }
        _items.append(QVariantMap{
            {QStringLiteral("quantityText"), PreOrderTexts::quantityText(quantity) + QStringLiteral("x")},
            {QStringLiteral("name"), textOf(item, "productName", QStringLiteral("?"))},
            {QStringLiteral("amount"), PreOrderTexts::formatAmount(PreOrderTexts::itemLineTotal(item))},
            {QStringLiteral("sides"), sides}});
    }
    // Set last, so it stays empty if an item throws.
    _totalText = PreOrderTexts::formatAmount(PreOrderTexts::itemsTotal(items));
}
