/*
 * Reads entries of the order-entry log from JSON and translates their actions between enumerator,
 * wire text and German label. BonierEntry::fromJson drives the reading: it calls the item reader
 * for each element, which reads its sides in turn, and the metadata reader when that key is there.
 * An exception from any of these leaves the whole entry unread. Both directions of the action
 * lookup use one table, searched by wire text or indexed by enumerator.
 */
#include "core/models/bonier_entry.h"

#include "core/models/model_json.h"

#include <array>
#include <utility>

using namespace ModelJson;

namespace {
// One row of the table. The texts are string literals, so the pointers stay valid for the whole
// run.
struct ActionText {
    BonierAction action;
    const char *wire;
    const char *label;
};

// Rows must stand in the order of the enumerators, because textOf uses the enumerator's number as
// the index: cartPaid is 9 and finds the tenth row. A new action needs its row at the matching
// position and a larger array size.
const std::array<ActionText, 10> actionTexts{{
    {BonierAction::itemAdded, "item-added", "Hinzugefügt"},
    {BonierAction::itemRemoved, "item-removed", "Entfernt"},
    {BonierAction::itemQuantityChanged, "item-quantity-changed", "Menge geändert"},
    {BonierAction::itemSentToKitchen, "item-sent-to-kitchen", "An Küche"},
    {BonierAction::cartCreated, "cart-created", "Erstellt"},
    {BonierAction::cartCleared, "cart-cleared", "Geleert"},
    {BonierAction::cartTransferred, "cart-transferred", "Transferiert"},
    {BonierAction::cartTransferredOut, "cart-transferred-out", "Umgebucht"},
    {BonierAction::cartTransferredIn, "cart-transferred-in", "Erhalten"},
    {BonierAction::cartPaid, "cart-paid", "Bezahlt"},
}};

// at() checks the index, so an enumerator without a row throws std::out_of_range instead of
// reading past the table.
const ActionText &textOf(BonierAction action) { return actionTexts.at(static_cast<std::size_t>(action)); }
} // namespace

namespace BonierActions {
BonierAction fromString(const QString &value) {
    for (const ActionText &text : actionTexts) {
        // The wire texts are plain ASCII, so a Latin-1 view compares them without building a
        // QString per row. The labels hold umlauts and need fromUtf8 below.
        if (value == QLatin1String(text.wire))
            return text.action;
    }
    // No enumerator stands for "unknown", so an unmatched text, the empty one included, has to
    // leave by exception.
    throw UnknownBonierActionError(value);
}

QString wireValue(BonierAction action) { return QString::fromUtf8(textOf(action).wire); }
QString label(BonierAction action) { return QString::fromUtf8(textOf(action).label); }
} // namespace BonierActions

BonierItemSide BonierItemSide::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("BonierItemSide"));
    BonierItemSide side;
    side.id = r.requireString(QStringLiteral("id"));
    r.requireString(QStringLiteral("name")); // must be there, though nothing shows it
    // The value is dropped, but a side whose price is missing or not a number still fails.
    r.requireDouble(QStringLiteral("price"));
    return side;
}

BonierEntryItem BonierEntryItem::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("BonierEntryItem"));
    BonierEntryItem item;
    item.productId = r.requireString(QStringLiteral("productId"));
    item.productName = r.requireString(QStringLiteral("productName"));
    item.quantity = requireInt(r, QStringLiteral("quantity"));
    item.price = r.requireDouble(QStringLiteral("price"));
    item.sides = nullableList<BonierItemSide>(r, QStringLiteral("sides"));
    item.notes = r.nullableString(QStringLiteral("notes"));
    return item;
}

BonierMetadata BonierMetadata::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("BonierMetadata"));
    BonierMetadata metadata;
    metadata.fromSeatId = r.nullableString(QStringLiteral("fromSeatId"));
    metadata.toSeatId = r.nullableString(QStringLiteral("toSeatId"));
    // Read for their types only.
    nullableInt(r, QStringLiteral("previousQuantity"));
    nullableInt(r, QStringLiteral("newQuantity"));
    nullableBool(r, QStringLiteral("printedToKitchen"));
    nullableBool(r, QStringLiteral("printedToBar"));
    return metadata;
}

BonierEntry BonierEntry::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("BonierEntry"));
    BonierEntry entry;
    entry.id = r.requireString(QStringLiteral("id"));
    entry.cartId = r.requireString(QStringLiteral("cartId"));
    entry.seatId = r.requireString(QStringLiteral("seatId"));
    const QString timestamp = r.requireString(QStringLiteral("timestamp"));
    // fromString does not throw on bad text but returns an invalid QDateTime, so the check after
    // it is what makes the entry fail.
    entry.timestamp = QDateTime::fromString(timestamp, Qt::ISODateWithMs);
    if (!entry.timestamp.isValid())
        r.fail(QStringLiteral("timestamp"), QStringLiteral("is not an ISO 8601 date: ") + timestamp);
    r.requireString(QStringLiteral("staffId")); // must be there, though nothing shows it
    entry.staffName = r.requireString(QStringLiteral("staffName"));
    // The error for an unknown action comes from the table lookup, not from the reader, and passes
    // through here uncaught.
    entry.action = BonierActions::fromString(r.requireString(QStringLiteral("action")));
    entry.items = readList<BonierEntryItem>(r.requireArray(QStringLiteral("items")));
    // Without the key the optional stays empty, which callers can tell from metadata that is there
    // but names neither seat.
    if (r.has(QStringLiteral("metadata")))
        entry.metadata = BonierMetadata::fromJson(r.requireObject(QStringLiteral("metadata")));
    return entry;
}
