/*
 * Looks up a branch's controller by the id text as given and creates it on a miss. Destruction and
 * a change of server share one path, which calls dispose on each controller before deleting it, so
 * a reference handed out earlier must not be used after that.
 */
#include "core/services/pre_orders/pre_order_auto_print_controller_provider.h"

#include "core/services/pre_orders/pre_order_auto_print_controller.h"

PreOrderAutoPrintControllerProvider::PreOrderAutoPrintControllerProvider(PreOrderPrintingPieces pieces,
                                                                         QObject *parent)
    : QObject(parent), _pieces(std::move(pieces)) {}

PreOrderAutoPrintControllerProvider::~PreOrderAutoPrintControllerProvider() { disposeAll(); }

PreOrderAutoPrintController &PreOrderAutoPrintControllerProvider::controllerFor(const QString &branchId) {
    auto it = _controllers.find(branchId);
    if (it == _controllers.end())
        it = _controllers.insert(branchId, new PreOrderAutoPrintController(_pieces, branchId, this));
    return **it;
}

void PreOrderAutoPrintControllerProvider::disposeAll() {
    // The hash is emptied first, so a lookup made during the loop cannot return a controller about
    // to be deleted.
    const auto controllers = std::exchange(_controllers, {});
    for (PreOrderAutoPrintController *controller : controllers) {
        controller->dispose();
        // Slots still printing hold a guarded pointer: they finish without marking.
        delete controller;
    }
}
