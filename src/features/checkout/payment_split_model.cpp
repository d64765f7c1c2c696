/*
 * Serves the split payment rows to a Qt view and moves from one list to the next without a model
 * reset. update() uses same() to find the unchanged rows at both ends, overwrites the overlap
 * between them, then removes or inserts the difference, with the matching model signal for each
 * kind of change.
 */
#include "features/checkout/payment_split_model.h"

#include "features/checkout/checkout_split_rules.h"

QVariant PaymentSplitModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const PaymentSplitEntry &row = _rows[index.row()];
    switch (role) {
    case MethodIdRole:
        return row.method ? row.method->id : QString();
    case MethodNameRole:
        return row.method ? row.method->name : QString();
    case AmountRole:
        return row.amount;
    case AmountTextRole:
        return CheckoutSplitRules::amountFieldText(row.amount);
    default:
        return {};
    }
}

QHash<int, QByteArray> PaymentSplitModel::roleNames() const {
    return {{MethodIdRole, "methodId"}, {MethodNameRole, "methodName"}, {AmountRole, "amount"},
            {AmountTextRole, "amountText"}};
}

// Methods are compared by id alone, and two rows without a method match when their amounts do.
bool PaymentSplitModel::same(const PaymentSplitEntry &a, const PaymentSplitEntry &b) {
    return a.amount == b.amount && a.method.has_value() == b.method.has_value() &&
           (!a.method || a.method->id == b.method->id);
}

void PaymentSplitModel::update(const QList<PaymentSplitEntry> &rows) {
    // Rows the change left alone at both ends stay; the ones between are removed or inserted.
    qsizetype prefix = 0;
    while (prefix < _rows.size() && prefix < rows.size() && same(_rows[prefix], rows[prefix]))
        ++prefix;
    qsizetype suffix = 0;
    // Stopping short of the prefix keeps a row from being counted at both ends: from [A] to [A, A]
    // the prefix is 1 and the suffix 0, so one row is inserted at index 1.
    while (suffix < _rows.size() - prefix && suffix < rows.size() - prefix &&
           same(_rows[_rows.size() - 1 - suffix], rows[rows.size() - 1 - suffix]))
        ++suffix;
    const qsizetype oldMiddle = _rows.size() - prefix - suffix;
    const qsizetype newMiddle = rows.size() - prefix - suffix;
    // From [A, B, C] to [A, X, Y, C] both ends are 1, so row 1 is overwritten and row 2 inserted.
    const qsizetype changed = std::min(oldMiddle, newMiddle);
    for (qsizetype i = prefix; i < prefix + changed; ++i)
        _rows[i] = rows[i];
    if (changed > 0)
        emit dataChanged(index(int(prefix)), index(int(prefix + changed - 1)));
    if (oldMiddle > newMiddle) {
        // Qt takes the last row as inclusive, hence the minus one.
        beginRemoveRows({}, int(prefix + changed), int(prefix + oldMiddle - 1));
        _rows.remove(prefix + changed, oldMiddle - newMiddle);
        endRemoveRows();
        emit countChanged();
    } else if (newMiddle > oldMiddle) {
        beginInsertRows({}, int(prefix + changed), int(prefix + newMiddle - 1));
        for (qsizetype i = prefix + changed; i < prefix + newMiddle; ++i)
            _rows.insert(i, rows[i]);
        endInsertRows();
        emit countChanged();
    }
}
