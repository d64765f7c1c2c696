// The order screen's changes to its lines: picks from the catalogue (with their dialogs), plus and
// minus, and the cart panel that shows them.
#include "features/order/order_screen_state.h"

#include "features/order/order_send.h"

#include "core/app_services.h"
#include "core/error/error_handler.h"
#include "core/error/error_info.h"
#include "core/error/snack_text.h"
#include "core/models/catalogue_data.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/providers/current_branch_id.h"
#include "core/providers/pos_settings_provider.h"
#include "core/services/cart_service.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/order/cart_editing.h"
#include "features/order/cart_line_model.h"
#include "features/order/cart_panel_rules.h"
#include "features/order/catalogue_rules.h"
#include "features/order/quantity_pad_dialog_state.h"
#include "features/order/sides_selection_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "shared/widgets/side_group_selection_dialog_state.h"
#include "shared/widgets/side_selection_result.h"

#include <QPointer>

namespace {
const QString orderCartActionsComponent = QStringLiteral("OrderScreen");

// The catalogue's sides that the product names, in catalogue order.
QList<Side> offeredSides(const CatalogueData &catalogue, const Product &product) {
    QList<Side> offered;
    const QStringList ids = product.sides.value_or(QStringList());
    // Looping over the catalogue rather than the product's ids gives the catalogue's order and
    // skips ids it does not know. A product without a sides list gets an empty result.
    for (const Side &side : catalogue.sides) {
        if (ids.contains(side.id))
            offered.append(side);
    }
    return offered;
}
} // namespace

// Connects the catalogue browser, the settings and the branch to this screen, and the screen to
// its line model. Settings and branch changes are passed on as changed(), so they reach the panel
// by the same route as a cart edit. The browser and the line model must exist before this is
// called.
void OrderScreenState::watchCartPanelInputs() {
    connect(_browser, &CatalogueBrowserState::productTapped, this,
            [this](const QString &productId) { takePick(productId, false); });
    connect(_browser, &CatalogueBrowserState::productLongPressed, this,
            [this](const QString &productId) { takePick(productId, true); });
    connect(&services().posSettingsProvider(), &POSSettingsProvider::changed, this, &OrderScreenState::changed);
    connect(&services().currentBranchId(), &CurrentBranchId::changed, this, &OrderScreenState::changed);
    // Every change of the screen's state redraws the panel in the same frame.
    connect(this, &OrderScreenState::changed, _cartLines, [this] { refreshCartPanel(); });
    // No changed() has come through the new connection yet, so the panel gets its first content
    // here.
    refreshCartPanel();
}

// Hands the line model pointers to the live cart and to the send's pending cancellations, not
// copies. Code that changes either list has to emit changed() afterwards, or the panel keeps
// showing the earlier state.
void OrderScreenState::refreshCartPanel() {
    CartLineModel::Inputs inputs;
    inputs.lines = &_cartItems;
    inputs.pendingCancellations = &_send->pendingCancellations();
    // isBound() is asked first, so services() is not reached on an unbound screen; the model then
    // gets a null catalogue.
    inputs.catalogue = isBound() ? services().catalogueData().peek().data.value_or(nullptr) : nullptr;
    inputs.monitorEnabled = isMonitorEnabled();
    inputs.acceptedByKitchen = _isAcceptedByKitchen;
    _cartLines->update(inputs);
}

bool OrderScreenState::isMonitorEnabled() const {
    if (!isBound())
        return false;
    const std::optional<QString> branchId = services().currentBranchId().value();
    const AsyncValue<POSSettings> settings = services().posSettingsProvider().peek();
    const bool hasBranch = branchId && !branchId->isEmpty();
    // The pointer refers to the local settings copy and is valid for this call only. Settings that
    // have not loaded are passed as null.
    return CartPanelRules::isMonitorEnabled(hasBranch, settings.hasData() ? &*settings.data : nullptr);
}

QString OrderScreenState::payLabel() const {
    return isSpecialBooking() ? QStringLiteral("Abschließen") : QStringLiteral("Bezahlen");
}

QString OrderScreenState::timestamp() const { return CartService::localTimestamp(services().clock().now()); }

// Entry point for a tap and a long press in the catalogue. Both tasks take the product by value,
// so they do not depend on this pointer while a dialog is open.
void OrderScreenState::takePick(const QString &productId, bool longPress) {
    if (!isShown() || takesNoEdits())
        return;
    const Product *product = _browser->productById(productId);
    if (!product)
        return;
    // Checked before a dialog opens, so nobody fills in sides or a quantity for a product that is
    // then refused.
    if (!CatalogueRules::hasBookablePrice(*product)) {
        showSnackBarText(services().messages(),
                         CartLineCheck::messageName(product->name) +
                             QStringLiteral(" hat einen ungültigen Preis und kann nicht gebucht werden. "
                                            "Bitte den Artikel im Backoffice prüfen."),
                         ErrorColors::red);
        return;
    }
    if (longPress)
        runTask(showQuantityDialog(*product), orderCartActionsComponent);
    else
        runTask(addToCart(*product, 1), orderCartActionsComponent);
}

// Adds a product in one of three ways: with an entered price, with chosen sides, or plainly. Each
// way then adds the deposit, checks the whole cart and saves. A cancelled dialog ends the task
// before the cart is touched.
QCoro::Task<> OrderScreenState::addToCart(Product product, int quantity) {
    if (quantity <= 0)
        co_return;
    // The screen can be destroyed while a dialog is awaited. Check this pointer after each wait,
    // before any member is used.
    QPointer<OrderScreenState> self(this);
    const double price = CatalogueRules::effectiveProductPrice(product);
    // The lines as they were just before the change (dialogs may run first; the sync may adopt
    // another device's lines meanwhile).
    QList<LocalCartItem> before = _cartItems;

    if (product.isPriceFlexible) {
        const std::optional<FlexiblePriceResult> entered = co_await showFlexiblePriceDialog(product);
        if (!self || !entered || !isShown())
            co_return;
        // Taken again because the cart may have changed during the dialog; rolling back to the
        // earlier copy would lose those changes.
        before = _cartItems;
        CartEditing::addFlexiblePrice(_cartItems, product, entered->price, quantity, entered->note, timestamp());
    } else if ((product.sideGroups && !product.sideGroups->isEmpty()) || product.hasSides()) {
        const CatalogueDataProvider::Value catalogue = services().catalogueData().peek().data.value_or(nullptr);
        if (!catalogue)
            co_return; // still loading: the pick is dropped without a word
        // Side groups take precedence: a product with both groups and plain sides gets the group
        // dialog only.
        std::unique_ptr<DialogState> dialog;
        if (product.sideGroups && !product.sideGroups->isEmpty())
            dialog = std::make_unique<SideGroupSelectionDialogState>(product, catalogue->sides);
        else
            dialog = std::make_unique<SidesSelectionDialogState>(product, offeredSides(*catalogue, product));
        const std::optional<QVariant> result = co_await services().dialogs().open(std::move(dialog));
        if (!self || !result || !isShown())
            co_return;
        const std::optional<SideSelectionResult> picked = SideSelectionResult::fromVariant(*result);
        if (!picked)
            co_return;
        before = _cartItems;
        CartEditing::addWithSides(_cartItems, product, price, quantity, picked->sides, picked->notes, timestamp());
    } else {
        CartEditing::addPlain(_cartItems, product, price, quantity, timestamp());
    }
    // The deposit goes in before the check, so a refused pick takes its deposit back out with it.
    addAutoDepositIfNeeded(product, quantity);
    if (!keepBookableChange(before))
        co_return;
    co_await applyAndSave();
}

QCoro::Task<> OrderScreenState::showQuantityDialog(Product product) {
    QPointer<OrderScreenState> self(this);
    std::unique_ptr<DialogState> dialog = std::make_unique<QuantityPadDialogState>(product);
    const std::optional<QVariant> result = co_await services().dialogs().open(std::move(dialog));
    if (!self || !result || !isShown())
        co_return;
    const std::optional<QuantityPadResult> pad = QuantityPadResult::fromVariant(*result);
    if (!pad)
        co_return;
    // Without a note the normal path runs, including its price or sides dialog, with the quantity
    // from the pad.
    if (pad->notes.isEmpty()) {
        co_await addToCart(product, pad->quantity);
        co_return;
    }
    // With a note the product goes in as it is: no price or sides dialog.
    const QList<LocalCartItem> before = _cartItems;
    CartEditing::addWithNote(_cartItems, product, CatalogueRules::effectiveProductPrice(product), pad->quantity,
                             pad->notes, timestamp());
    addAutoDepositIfNeeded(product, pad->quantity);
    if (!keepBookableChange(before))
        co_return;
    co_await applyAndSave();
}

// Uses no member after the wait, so it needs no guard pointer of its own; the caller checks
// whether the screen still exists.
QCoro::Task<std::optional<FlexiblePriceResult>> OrderScreenState::showFlexiblePriceDialog(Product product) {
    std::unique_ptr<DialogState> dialog =
        std::make_unique<FlexiblePriceDialogState>(product, services().messages());
    const std::optional<QVariant> result = co_await services().dialogs().open(std::move(dialog));
    if (!result)
        co_return std::nullopt;
    co_return FlexiblePriceResult::fromVariant(*result);
}

void OrderScreenState::addAutoDepositIfNeeded(const Product &product, int quantity) {
    const CatalogueDataProvider::Value catalogue = services().catalogueData().peek().data.value_or(nullptr);
    CartEditing::addAutoDeposit(_cartItems, product, quantity, catalogue.get(), timestamp());
}

QCoro::Task<> OrderScreenState::increaseCartItem(int index) {
    // An index outside the current cart is ignored, since the lines may have changed since it was
    // taken.
    if (index < 0 || index >= _cartItems.size())
        co_return;
    const QList<LocalCartItem> before = _cartItems;
    CartEditing::increase(_cartItems, index, timestamp());
    if (!keepBookableChange(before))
        co_return;
    co_await applyAndSave();
}

QCoro::Task<> OrderScreenState::removeFromCart(int index) {
    if (index < 0 || index >= _cartItems.size())
        co_return;
    // The send's pending cancellations go along, the same list refreshCartPanel() shows. Unlike
    // the adding paths, a removal is saved without keepBookableChange().
    CartEditing::remove(_cartItems, index, _send->pendingCancellations());
    co_await applyAndSave();
}

// Shared last step of the cart edits. changed() goes out before the save, so the panel shows the
// new lines without waiting for the server. Errors from the save end here and do not reach the
// caller.
QCoro::Task<> OrderScreenState::applyAndSave() {
    QPointer<OrderScreenState> self(this);
    emit changed();
    try {
        co_await saveCart();
    } catch (...) {
        // The change stays on the screen; the next save sends it again.
        const std::exception_ptr error = std::current_exception();
        Log::line(orderCartActionsComponent, QStringLiteral("❌ Could not save the cart: ") + exceptionText(error));
        // The failure is logged in any case, but a message needs a screen that still exists and is
        // shown. A cart that is gone takes its own path instead of the general error message.
        if (self && isShown()) {
            if (isCartGone(error))
                cartGone();
            else
                ErrorHandler::showErrorSnackBar(services().messages(), error);
        }
    }
}

// Checks every line, not just the changed one, and restores the given lines if one cannot be
// booked. On false the caller must stop before applyAndSave(), so the refused change is never
// saved.
bool OrderScreenState::keepBookableChange(const QList<LocalCartItem> &before) {
    const qsizetype unbookable = CartLineCheck::firstUnbookable(_cartItems);
    if (unbookable < 0)
        return true;
    // The name is copied before the rollback, because the index belongs to the changed cart. If a
    // pick became the third line, index 2 no longer exists once the two earlier lines are back.
    const QString name = _cartItems.at(unbookable).productName;
    _cartItems = before;
    emit changed();
    showSnackBarText(services().messages(), CartLineCheck::refusedPickText(name), ErrorColors::red);
    return false;
}

// Turns backend lines into the screen's form first and sifts them afterwards, so the limits are
// checked on the converted lines. The result also carries what was sifted out; the cart itself is
// not changed here.
CartLineCheck::Sifted OrderScreenState::storedLines(const QList<CartItem> &items) const {
    const CatalogueDataProvider::Value catalogue = services().catalogueData().peek().data.value_or(nullptr);
    QList<LocalCartItem> lines;
    lines.reserve(items.size());
    for (const CartItem &item : items)
        lines.append(LocalCartItem::fromCartItem(item, catalogue.get()));
    return CartLineCheck::sift(std::move(lines));
}

void OrderScreenState::reportRefusedStoredLines(const QStringList &names) {
    if (names.isEmpty())
        return;
    // The log gets only the number of lines, while the message on screen is built from their
    // names.
    Log::line(orderCartActionsComponent,
              QStringLiteral("⚠️ %1 stored line(s) left out: quantity or price beyond the limits").arg(names.size()));
    showSnackBarText(services().messages(), CartLineCheck::refusedStoredLinesText(names), ErrorColors::red,
                     std::chrono::seconds(8));
}

// The guards run before the task starts; increaseCartItem() itself checks only the index and
// whether the result can be booked.
void OrderScreenState::increaseLine(int index) {
    if (isShown() && !takesNoEdits())
        runTask(increaseCartItem(index), orderCartActionsComponent);
}

void OrderScreenState::removeLine(int index) {
    if (isShown() && !takesNoEdits())
        runTask(removeFromCart(index), orderCartActionsComponent);
}

// Sending asks canSend() and the payment state instead of takesNoEdits(), which guards the edits.
void OrderScreenState::sendOrder() {
    if (isShown() && canSend() && !isProcessingPayment())
        runTask(_send->send(services()), orderCartActionsComponent);
}

void OrderScreenState::clearCart() {
    // An empty cart opens no dialog.
    if (isShown() && hasLines() && !takesNoEdits())
        runTask(showClearCartDialog(), orderCartActionsComponent);
}
