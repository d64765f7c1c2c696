#pragma once

#include "core/models/product.h"
#include "core/models/side.h"
#include "core/dialogs/dialog_state.h"
#include "shared/widgets/side_selection_result.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The simple sides dialog of the order screen: any subset of the product's sides, a note and the
// running total. Ends with a SideSelectionResult (the ticked sides in the offered order) on
// "Hinzufügen", without a result on "Abbrechen", the close button or a tap beside it.
class SidesSelectionDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the order screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    // Per offered side: id, name, priceText ("" for a side without a price), ticked.
    Q_PROPERTY(QVariantList sides READ sideRows NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)

public:
    // `offered`: the catalogue's sides that the product names, in catalogue order.
    SidesSelectionDialogState(Product product, QList<Side> offered, QObject *parent = nullptr);

    QString title() const;
    QVariantList sideRows() const;
    // The product's stored price and every ticked side.
    double total() const;
    QString totalText() const;

    Q_INVOKABLE void toggle(const QString &sideId);
    Q_INVOKABLE void confirm(const QString &notes);
    Q_INVOKABLE void cancel() { dismiss(); }

signals:
    void changed();

private:
    Product _product;
    QList<Side> _offered;
    QStringList _ticked; // in tick order
};
