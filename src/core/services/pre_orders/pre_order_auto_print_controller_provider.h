#pragma once

#include "core/services/pre_orders/pre_order_auto_print_controller.h"

#include <QHash>
#include <QObject>
#include <QString>

// One pre-order auto print controller per branch id text, made on first request and kept; the
// order screen takes its branch's controller and starts it.
class PreOrderAutoPrintControllerProvider : public QObject {
    Q_OBJECT
public:
    explicit PreOrderAutoPrintControllerProvider(PreOrderPrintingPieces pieces, QObject *parent = nullptr);
    ~PreOrderAutoPrintControllerProvider() override;

    PreOrderAutoPrintController &controllerFor(const QString &branchId);
    bool contains(const QString &branchId) const { return _controllers.contains(branchId); }
    int count() const { return _controllers.size(); }

    // Disposes every controller and forgets it (a change of server: the old server's pre-orders
    // must not be polled, printed or marked through the new one).
    void disposeAll();

private:
    PreOrderPrintingPieces _pieces;
    QHash<QString, PreOrderAutoPrintController *> _controllers;
};
