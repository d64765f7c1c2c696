/*
 * Holds the picked units of a split bill beside the seat's lines and turns both into cards and
 * texts for the dialog. Cards and totals are computed from lines and selection at every read, so
 * they stay right as long as each change of the selection emits changed(). Taps arrive through
 * pick and takeBack; pay and move end the dialog and hand out the selection.
 */
#include "features/order/split_bill_dialog_state.h"

#include "core/utils/currency_text.h"

SplitBillDialogState::SplitBillDialogState(QList<LocalCartItem> lines, QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/order/SplitBillDialog.qml")), true, parent),
      _lines(std::move(lines)) {}

QVariantMap SplitBillDialogState::buildItemCard(const LocalCartItem &line, int position, int count,
                                                bool remaining) const {
    const double unit = SplitBillRules::unitPrice(line);
    // The position is the index into _lines, not into the card list: lines without units get no
    // card, so the two can differ.
    return QVariantMap{{QStringLiteral("position"), position},
                       {QStringLiteral("name"), line.productName},
                       {QStringLiteral("sidesText"), SplitBillRules::sidesText(line)},
                       {QStringLiteral("countText"), SplitBillRules::countText(count, unit)},
                       {QStringLiteral("amountText"), formatCurrency(unit * count)},
                       {QStringLiteral("remaining"), remaining}};
}

QVariantList SplitBillDialogState::buildRemainingItems() const {
    QVariantList cards;
    for (int position = 0; position < _lines.size(); ++position) {
        // Of 3 units with 1 picked, this list shows 2 and the split list 1.
        const int left = _lines[position].quantity - _selection.unitsAt(position);
        if (left > 0)
            cards.append(buildItemCard(_lines[position], position, left, true));
    }
    return cards;
}

QVariantList SplitBillDialogState::buildSplitItems() const {
    QVariantList cards;
    for (int position = 0; position < _lines.size(); ++position) {
        if (const int picked = _selection.unitsAt(position); picked > 0)
            cards.append(buildItemCard(_lines[position], position, picked, false));
    }
    return cards;
}

QString SplitBillDialogState::remainingAmountText() const {
    return formatCurrency(SplitBillRules::figures(_lines, _selection).remainingAmount);
}

QString SplitBillDialogState::splitAmountText() const {
    return formatCurrency(SplitBillRules::figures(_lines, _selection).splitAmount);
}

QString SplitBillDialogState::splitTabTitle() const {
    return QStringLiteral("Split (%1)").arg(_selection.pickedUnits());
}

// A width equal to the limit is not narrow.
bool SplitBillDialogState::isNarrow(double windowWidth) { return windowWidth < SplitBillRules::narrowBelowWidth; }

void SplitBillDialogState::pick(int position) {
    // Guards the index into _lines below; takeBack needs no range check, as an unknown position
    // has no entry.
    if (position < 0 || position >= _lines.size() || isClosed())
        return;
    if (_selection.pick(position, _lines[position].quantity))
        emit changed();
}

void SplitBillDialogState::takeBack(int position) {
    if (!isClosed() && _selection.takeBack(position))
        emit changed();
}

void SplitBillDialogState::pay() {
    if (canPay())
        close(QVariant::fromValue(SplitDialogResult{SplitDialogResult::pay, _selection}));
}

// Needs a unit that stays at the seat, while pay also takes the whole bill.
void SplitBillDialogState::move() {
    if (canMove())
        close(QVariant::fromValue(SplitDialogResult{SplitDialogResult::move, _selection}));
}
