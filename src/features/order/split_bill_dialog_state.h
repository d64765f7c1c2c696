#pragma once

#include "features/order/local_cart_item.h"
#include "features/order/split_bill_rules.h"
#include "core/dialogs/dialog_state.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// How the split dialog ended: "pay" or "move", with the selection as it stood.
struct SplitDialogResult {
    QString action;
    SplitSelection selection;

    static inline const QString pay = QStringLiteral("pay");
    static inline const QString move = QStringLiteral("move");
};
Q_DECLARE_METATYPE(SplitDialogResult)

// "Rechnung splitten": the seat's lines unit by unit in two lists, what stays at the seat and
// what is split off, with both totals. A tap on a remaining card picks one unit, a tap on a split
// card takes one back. "Bezahlen" and "Umbuchen" end it with a SplitDialogResult; "Abbrechen",
// the close button and a tap beside it end it without one. The lines are those of the cart when
// it opened (the screen pauses its cart sync meanwhile), so positions stay those shown.
class SplitBillDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the order screen")
    // Cards: position, name, sidesText, countText ("2x á €11,50"), amountText.
    Q_PROPERTY(QVariantList remainingCards READ buildRemainingItems NOTIFY changed)
    Q_PROPERTY(QVariantList splitCards READ buildSplitItems NOTIFY changed)
    Q_PROPERTY(QString remainingAmountText READ remainingAmountText NOTIFY changed)
    Q_PROPERTY(QString splitAmountText READ splitAmountText NOTIFY changed)
    Q_PROPERTY(int pickedUnits READ pickedUnits NOTIFY changed)
    Q_PROPERTY(QString splitTabTitle READ splitTabTitle NOTIFY changed)
    Q_PROPERTY(bool canPay READ canPay NOTIFY changed)
    Q_PROPERTY(bool canMove READ canMove NOTIFY changed)

public:
    explicit SplitBillDialogState(QList<LocalCartItem> lines, QObject *parent = nullptr);

    const QList<LocalCartItem> &lines() const { return _lines; }
    const SplitSelection &selection() const { return _selection; }

    QVariantList buildRemainingItems() const;
    QVariantList buildSplitItems() const;
    QVariantMap buildItemCard(const LocalCartItem &line, int position, int count, bool remaining) const;

    QString remainingAmountText() const;
    QString splitAmountText() const;
    int pickedUnits() const { return _selection.pickedUnits(); }
    // "Split (<picked units>)"
    QString splitTabTitle() const;
    bool canPay() const { return SplitBillRules::canPay(_selection); }
    bool canMove() const { return SplitBillRules::canMove(_lines, _selection); }

    // Narrow (tabs over the whole width) below 600 logical pixels of window width.
    Q_INVOKABLE static bool isNarrow(double windowWidth);

    Q_INVOKABLE void pick(int position);
    Q_INVOKABLE void takeBack(int position);
    Q_INVOKABLE void pay();
    Q_INVOKABLE void move();
    Q_INVOKABLE void cancel() { dismiss(); }

signals:
    void changed();

private:
    QList<LocalCartItem> _lines;
    SplitSelection _selection;
};
