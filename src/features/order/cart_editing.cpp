/*
 * Edits a list of local cart lines in place: additions join a matching line or append a new one,
 * and removals record the printed units that have to be cancelled. The find functions return the
 * first matching index or -1, and each kind of addition has its own rule for what matches. An
 * automatic deposit is a line of its own, tied by triggeredByProductId to a product and not to one
 * particular line. The other add functions do not add deposits, so the caller also calls
 * addAutoDeposit, while increase and remove adjust an existing deposit line themselves. The time
 * is passed in as addedAt.
 */
#include "features/order/cart_editing.h"

#include "core/models/catalogue_data.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace CartEditing {
namespace {

// Makes a missing note and an empty one equal wherever lines are matched.
QString noteText(const std::optional<QString> &notes) { return notes.value_or(QString()); }

QSet<QString> sideIds(const QList<Side> &sides) {
    QSet<QString> ids;
    for (const Side &side : sides)
        ids.insert(side.id);
    return ids;
}

// The first line that follows `productId` as its automatic deposit, whatever its note or sides.
qsizetype firstDepositFollowing(const QList<LocalCartItem> &lines, const QString &productId) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The tie is the product id, so several lines of one product, say one plain and one with a
        // note, lead to the same deposit line.
        if (lines[i].isAutoAddedDeposit.value_or(false) && lines[i].triggeredByProductId == productId)
            return i;
    }
    return -1;
}

// Gives copyWith only a new quantity and time; the two counts between them are passed as nullopt.
// The index is not checked here, so callers must have made sure that it is valid.
void raise(QList<LocalCartItem> &lines, qsizetype index, int by, const QString &addedAt) {
    lines[index] = lines[index].copyWith(lines[index].quantity + by, std::nullopt, std::nullopt, addedAt);
}

} // namespace

// Plain means no sides and no note. The price is not compared, so a line matches even if the
// product's price has changed since.
qsizetype findPlainMatch(const QList<LocalCartItem> &lines, const QString &productId) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LocalCartItem &line = lines[i];
        if (line.productId == productId && line.sides.isEmpty() && noteText(line.notes).isEmpty())
            return i;
    }
    return -1;
}

qsizetype findSidesMatch(const QList<LocalCartItem> &lines, const QString &productId, const QList<Side> &sides,
                         const std::optional<QString> &notes) {
    // The order of the sides does not matter: s1, s2 matches a line with s2, s1. With no sides
    // given, all_of over the empty set is true, so a line without sides and with the same note
    // matches.
    const QSet<QString> wanted = sideIds(sides);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LocalCartItem &line = lines[i];
        if (line.productId != productId || noteText(line.notes) != noteText(notes) ||
            line.sides.size() != sides.size())
            continue;
        const QSet<QString> own = sideIds(line.sides);
        if (std::all_of(wanted.cbegin(), wanted.cend(), [&own](const QString &id) { return own.contains(id); }))
            return i;
    }
    return -1;
}

// The note must be the same text, case and spaces included. An empty note finds the plain line,
// because noteText treats a missing note as empty.
qsizetype findNoteMatch(const QList<LocalCartItem> &lines, const QString &productId, const QString &note) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LocalCartItem &line = lines[i];
        if (line.productId == productId && line.sides.isEmpty() && noteText(line.notes) == note)
            return i;
    }
    return -1;
}

// Stricter than firstDepositFollowing: the line must also be this deposit product and have no note
// or sides. A deposit line that was given a note is therefore not raised by addAutoDeposit, which
// appends a new one.
qsizetype findAutoDeposit(const QList<LocalCartItem> &lines, const QString &depositProductId,
                          const QString &triggeringProductId) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LocalCartItem &line = lines[i];
        if (line.productId == depositProductId && line.isAutoAddedDeposit.value_or(false) &&
            line.triggeredByProductId == triggeringProductId && noteText(line.notes).isEmpty() &&
            line.sides.isEmpty())
            return i;
    }
    return -1;
}

// The price is a parameter because it need not be the product's own, as with an entered price.
// Sides, notes, printed and accepted counts and the deposit marks are left at their defaults for
// the caller to fill.
LocalCartItem newLine(const Product &product, double price, int quantity, const QString &addedAt) {
    LocalCartItem line;
    line.productId = product.id;
    line.productName = product.name;
    line.price = price;
    line.quantity = quantity;
    line.tax = product.tax;
    line.addedAt = addedAt;
    return line;
}

void addPlain(QList<LocalCartItem> &lines, const Product &product, double price, int quantity, const QString &addedAt) {
    const qsizetype match = findPlainMatch(lines, product.id);
    if (match < 0) {
        lines.append(newLine(product, price, quantity, addedAt));
        return;
    }
    // The line keeps its old price, and the one passed in counts only for a new line: 1 unit at
    // 3.50 plus 1 added at 4.00 gives 2 at 3.50. The printed count stays too, so with 2 of 2
    // printed, adding 1 gives 3 with 2 printed. `old` refers into the list, so `raised` is
    // finished before it overwrites that place.
    const LocalCartItem &old = lines[match];
    LocalCartItem raised;
    raised.productId = old.productId;
    raised.productName = old.productName;
    raised.price = old.price;
    raised.tax = old.tax;
    raised.printedQuantity = old.printedQuantity;
    raised.quantity = old.quantity + quantity;
    raised.addedAt = addedAt;
    lines[match] = raised;
}

void addWithSides(QList<LocalCartItem> &lines, const Product &product, double price, int quantity,
                  const QList<Side> &sides, const std::optional<QString> &notes, const QString &addedAt) {
    // The note is part of the match, so the same sides with another note get their own line. On a
    // match only the quantity and time are passed on; the given price, sides and notes are for a
    // new line.
    const qsizetype match = findSidesMatch(lines, product.id, sides, notes);
    if (match >= 0) {
        raise(lines, match, quantity, addedAt);
        return;
    }
    LocalCartItem line = newLine(product, price, quantity, addedAt);
    line.sides = sides;
    line.notes = notes;
    lines.append(line);
}

void addWithNote(QList<LocalCartItem> &lines, const Product &product, double price, int quantity,
                 const QString &note, const QString &addedAt) {
    // Looks for a line first, so adding the same product twice with the same note gives one line
    // of 2 units and not two lines.
    const qsizetype match = findNoteMatch(lines, product.id, note);
    if (match >= 0) {
        raise(lines, match, quantity, addedAt);
        return;
    }
    LocalCartItem line = newLine(product, price, quantity, addedAt);
    line.notes = note;
    lines.append(line);
}

void addFlexiblePrice(QList<LocalCartItem> &lines, const Product &product, double enteredPrice, int quantity,
                      const std::optional<QString> &notes, const QString &addedAt) {
    // A returned deposit is stored with a negative price whichever sign was entered: 2.50 and
    // -2.50 both become -2.50. There is no search for a match here, since a line has one price and
    // each entry may differ; every call appends a line.
    const bool isReturn = product.isDepositArticle && product.depositKind == QStringLiteral("return");
    LocalCartItem line = newLine(product, isReturn ? -std::fabs(enteredPrice) : enteredPrice, quantity, addedAt);
    line.notes = notes;
    lines.append(line);
}

void addAutoDeposit(QList<LocalCartItem> &lines, const Product &product, int quantity, const CatalogueData *catalogue,
                    const QString &addedAt) {
    // A product without a deposit, a missing catalogue or a deposit id that the catalogue does not
    // know leaves the lines unchanged.
    if (!product.depositProductId || product.depositProductId->isEmpty() || !catalogue)
        return;
    const Product *deposit = catalogue->productById(*product.depositProductId);
    if (!deposit)
        return;
    // The deposit count is per unit of the product: 2 units with a depositQuantity of 6 add 12,
    // and without a depositQuantity they add 2.
    const int units = quantity * product.depositQuantity.value_or(1);
    const qsizetype match = findAutoDeposit(lines, deposit->id, product.id);
    if (match >= 0) {
        raise(lines, match, units, addedAt);
        return;
    }
    LocalCartItem line = newLine(*deposit, deposit->price, units, addedAt);
    line.isAutoAddedDeposit = true;
    line.triggeredByProductId = product.id;
    lines.append(line);
}

void increase(QList<LocalCartItem> &lines, qsizetype index, const QString &addedAt) {
    if (index < 0 || index >= lines.size())
        return;
    // Copied before raise replaces the line, then used to find the deposit that follows the
    // product. An index outside the list has already returned.
    const QString productId = lines[index].productId;
    raise(lines, index, 1, addedAt);
    const qsizetype deposit = firstDepositFollowing(lines, productId);
    if (deposit >= 0)
        raise(lines, deposit, 1, addedAt);
}

void remove(QList<LocalCartItem> &lines, qsizetype index, QList<PendingCancellation> &cancellations) {
    if (index < 0 || index >= lines.size())
        return;
    // A copy, because the list element is overwritten or removed below while the old values are
    // still needed for the cancellation and the deposit search.
    const LocalCartItem line = lines[index];
    // Never below 0, as std::clamp below needs its upper bound to be no less than its lower one.
    const int printed = std::max(line.printedUnits(), 0);
    // One call takes off one unit. A line of 1 or less goes as a whole, which leaves 0 remaining.
    const int removed = line.quantity >= 2 ? 1 : line.quantity;
    const int remaining = line.quantity - removed;
    // Unprinted units go first: with 3 units and 2 printed, 2 remain and nothing is cancelled;
    // with 3 units all printed, 2 remain and 1 is cancelled. The cancellation holds the line as it
    // was before the change.
    const int cancelled = std::clamp(printed - remaining, 0, printed);
    if (cancelled > 0)
        cancellations.append(PendingCancellation{line, cancelled});

    if (line.quantity <= 1) {
        lines.removeAt(index);
    } else {
        // Both counts are capped at what remains, so neither exceeds the new quantity: 3 units
        // with 3 printed and 1 accepted become 2, 2 and 1.
        lines[index] = line.copyWith(remaining, std::min(remaining, printed),
                                     std::min(remaining, line.acceptedQuantity.value_or(0)));
    }

    // Searched only now, because removing the line above may have shifted the positions after it.
    const qsizetype deposit = firstDepositFollowing(lines, line.productId);
    if (deposit < 0)
        return;
    if (lines[deposit].quantity <= 1)
        lines.removeAt(deposit);
    else {
        // A lowered line never counts more printed units than it has.
        const LocalCartItem &depositLine = lines[deposit];
        const int left = depositLine.quantity - 1;
        // A printed count is passed only if the line has one: 4 units with 4 printed become 3 and
        // 3, while a line without a count is just lowered.
        lines[deposit] = depositLine.printedQuantity
                             ? depositLine.copyWith(left, std::min(left, depositLine.printedUnits()))
                             : depositLine.copyWith(left);
    }
}

} // namespace CartEditing
