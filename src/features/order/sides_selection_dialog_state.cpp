/*
 * Lets sides be ticked for one product and closes with the ticked ones and a note. Ticks are held
 * as ids only; the rows, the total and the result each walk the offered sides and look the ids up,
 * so the result follows the offered order, not the order of tapping.
 */
#include "features/order/sides_selection_dialog_state.h"

#include "core/utils/currency_text.h"

#include <QVariantMap>

SidesSelectionDialogState::SidesSelectionDialogState(Product product, QList<Side> offered, QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/order/SidesSelectionDialog.qml")), true, parent),
      _product(std::move(product)), _offered(std::move(offered)) {}

QString SidesSelectionDialogState::title() const {
    // An empty short label counts as none, so the title falls back to the name.
    return _product.shortLabel && !_product.shortLabel->isEmpty() ? *_product.shortLabel : _product.name;
}

QVariantList SidesSelectionDialogState::sideRows() const {
    QVariantList rows;
    for (const Side &side : _offered) {
        rows.append(QVariantMap{{"id", side.id},
                                {"name", side.name},
                                {"priceText", side.price != 0 ? formatSignedCurrency(side.price) : QString()},
                                {"ticked", _ticked.contains(side.id)}});
    }
    return rows;
}

double SidesSelectionDialogState::total() const {
    // A product at 8.00 with ticked sides at 1.50 and 0.50 gives 10.00.
    double total = _product.price;
    for (const Side &side : _offered) {
        if (_ticked.contains(side.id))
            total += side.price;
    }
    return total;
}

QString SidesSelectionDialogState::totalText() const { return formatCurrency(total()); }

void SidesSelectionDialogState::toggle(const QString &sideId) {
    if (isClosed())
        return;
    // removeOne() tells whether the id was ticked: if so, it is now gone, otherwise it is added.
    // An id therefore stands in the list at most once.
    if (!_ticked.removeOne(sideId))
        _ticked.append(sideId);
    emit changed();
}

void SidesSelectionDialogState::confirm(const QString &notes) {
    // Ticking nothing is valid: the dialog then closes with an empty list of sides.
    SideSelectionResult result;
    for (const Side &side : _offered) {
        if (_ticked.contains(side.id))
            result.sides.append(side);
    }
    result.notes = SideSelectionResult::trimmedNote(notes);
    close(result.toVariant());
}
