#pragma once

#include "features/checkout/checkout_rules.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The parts of a split payment as the editor's rows. Updated in place (rows inserted, removed or
// changed, never reset), so the row being typed in keeps its field and focus.
class PaymentSplitModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the checkout screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { MethodIdRole = Qt::UserRole + 1, MethodNameRole, AmountRole, AmountTextRole };

    explicit PaymentSplitModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const QList<PaymentSplitEntry> &rows);

signals:
    void countChanged();

private:
    static bool same(const PaymentSplitEntry &a, const PaymentSplitEntry &b);
    QList<PaymentSplitEntry> _rows;
};
