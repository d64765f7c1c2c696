#pragma once

#include "core/models/product.h"
#include "core/models/side.h"
#include "features/order/local_cart_item.h"

#include <QList>
#include <QString>
#include <optional>

struct CatalogueData;

// How a pick from the catalogue and the plus and minus of a line change the seat's lines. Pure
// functions on the list, so the order screen applies a change in one step and tests read them as
// tables. `addedAt` is the time a created or raised line gets.
namespace CartEditing {

// The first line a pick raises, or -1 when it makes a new one.
// Plain tap: a line of the product without sides and without a note.
qsizetype findPlainMatch(const QList<LocalCartItem> &lines, const QString &productId);
// Sides pick: the same note (a missing one counts as empty) and the same side ids, as sets.
qsizetype findSidesMatch(const QList<LocalCartItem> &lines, const QString &productId, const QList<Side> &sides,
                         const std::optional<QString> &notes);
// Quantity pad with a note: a line without sides with exactly that note.
qsizetype findNoteMatch(const QList<LocalCartItem> &lines, const QString &productId, const QString &note);
// The deposit line added on behalf of `triggeringProductId`, without a note or sides.
qsizetype findAutoDeposit(const QList<LocalCartItem> &lines, const QString &depositProductId,
                          const QString &triggeringProductId);

// A line as a pick makes it: the product's id, name and tax.
LocalCartItem newLine(const Product &product, double price, int quantity, const QString &addedAt);

// A plain pick at `price`. A raised line is made anew from the old one: it keeps its name, price,
// tax and printed units, and loses its accepted units and deposit marks (a deposit line raised
// by hand stops following its product).
void addPlain(QList<LocalCartItem> &lines, const Product &product, double price, int quantity, const QString &addedAt);
// A pick through a sides dialog: a matching line keeps its own sides, price and note.
void addWithSides(QList<LocalCartItem> &lines, const Product &product, double price, int quantity,
                  const QList<Side> &sides, const std::optional<QString> &notes, const QString &addedAt);
// A pick from the quantity pad with a note: no dialogs, the note on a line of its own.
void addWithNote(QList<LocalCartItem> &lines, const Product &product, double price, int quantity,
                 const QString &note, const QString &addedAt);
// A flexible-price pick: always a new line; a return deposit article counts negative.
void addFlexiblePrice(QList<LocalCartItem> &lines, const Product &product, double enteredPrice, int quantity,
                      const std::optional<QString> &notes, const QString &addedAt);

// The product's deposit follows every addition: `quantity` × its deposit quantity units of the
// deposit product at its stored price. Nothing without a deposit product, a catalogue, or when
// the catalogue lacks the deposit product.
void addAutoDeposit(QList<LocalCartItem> &lines, const Product &product, int quantity, const CatalogueData *catalogue,
                    const QString &addedAt);

// Plus on a line: one more unit, and one more of its automatic deposit line.
void increase(QList<LocalCartItem> &lines, qsizetype index, const QString &addedAt);
// Minus on a line: one unit less (the line goes with its last unit). Printed units that no
// longer fit under the quantity are appended to `cancellations`. Its automatic deposit line
// drops by one unit too, without a cancellation.
void remove(QList<LocalCartItem> &lines, qsizetype index, QList<PendingCancellation> &cancellations);

} // namespace CartEditing
