/*
 * Loads a branch's orders, narrows them by chip and search text into cards, and sends the detail's
 * button taps on to printing, sharing or a correction. Each load is a coroutine stamped with a
 * generation; its result lands in `_orders`, from which rebuild() derives the shown list and its
 * cards before it renews the detail and emits changed(). A change to filter, search text,
 * selection or running corrections therefore reaches QML only through rebuild(). Searching needs
 * start() to have run, as that creates the debouncer. The actions are static coroutines with their
 * own order copy and a guarded screen pointer, so they can outlive the screen.
 */
#include "features/orders/orders_screen_state.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/error/message_center.h"
#include "core/network/api_client.h"
#include "core/network/reply_records.h"
#include "core/routing/route_page.h"
#include "core/routing/route_paths.h"
#include "core/utils/log.h"
#include "features/orders/orders_correction_check.h"
#include "features/orders/orders_correction_question.h"
#include "features/orders/orders_view_model.h"

#include <QPointer>

namespace {
const QString ordersScreenStateComponent = QStringLiteral("OrdersScreen");
} // namespace

OrdersScreenState::OrdersScreenState(QObject *parent) : ScreenState(parent) {}

OrdersScreenState::~OrdersScreenState() {
    // A search still waiting holds a raw `this`, so it is dropped before the members go. The
    // pointer is null when start() never ran.
    if (_searchDebouncer)
        _searchDebouncer->dispose();
}

// Setting the branch loads nothing: loadOrders() reads `_branchId` when it begins, so a later
// change takes effect with the next load.
void OrdersScreenState::setBranchId(const QString &branchId) {
    if (_branchId == branchId)
        return;
    _branchId = branchId;
    emit changed();
}

void OrdersScreenState::setSearchDelay(std::chrono::milliseconds delay) { _searchDelay = delay; }

void OrdersScreenState::setWidth(double width) {
    if (_width == width)
        return;
    _width = width;
    emit changed();
}

bool OrdersScreenState::wideLayout() const { return OrdersViewModel::isWideLayout(_width); }

void OrdersScreenState::start() {
    // This has to come before load() below, which builds the request path from the branch. Without
    // a page the value from setBranchId() stays.
    if (RoutePage *routePage = page())
        _branchId = routePage->argument(QStringLiteral("branchId")).toString();
    _searchDebouncer = std::make_unique<Debouncer>(_searchDelay);
    // Another server's invoices must not stay on screen, nor be acted on against the new one.
    connect(&services(), &AppServices::serverChanged, this, [this] {
        // The reset comes before load(), which marks `_orders` as loading and would otherwise have
        // that mark wiped. load() also raises the generation, so a reply of the old server still
        // under way is dropped when it arrives.
        _orders = {};
        _selectedOrder.reset();
        _shownOrders.reset();
        _cards.clear();
        _unreadableNote.clear();
        _pullRefreshing = false;
        load();
        rebuild();
    });
    PendingInvoiceCorrections &corrections = services().invoiceCorrections();
    // The detail map carries which corrections are running, so it must be built again whenever
    // that record changes, even though no order did.
    connect(&corrections, &PendingInvoiceCorrections::changed, this, &OrdersScreenState::rebuild);
    connect(&corrections, &PendingInvoiceCorrections::settled, this, &OrdersScreenState::correctionSettled);
    load();
}

QString OrdersScreenState::viewState() const {
    // The error is tested first because a failed reload keeps the older list: with both present
    // the answer is "error", not "data".
    if (_orders.hasError())
        return QStringLiteral("error");
    return _orders.hasData() ? QStringLiteral("data") : QStringLiteral("loading");
}

QString OrdersScreenState::errorText() const {
    return _orders.hasError() ? QStringLiteral("Fehler: ") + _orders.errorText : QString();
}

QVariantList OrdersScreenState::chips() {
    QVariantList list;
    for (OrderFilter filter : OrderFilters::chips())
        list.append(QVariantMap{{QStringLiteral("name"), OrderFilters::name(filter)},
                                {QStringLiteral("label"), OrderFilters::label(filter)}});
    return list;
}

// An earlier request is not cancelled, only outdated. If load 1 is still waiting when load 2
// starts, `_loadGeneration` is 2 and the reply to load 1 is thrown away, whichever arrives first.
// Nothing is emitted here; a caller that changed something visible must do that itself.
void OrdersScreenState::load() {
    if (!isBound())
        return;
    _orders.isLoading = true;
    runTask(loadOrders(++_loadGeneration), ordersScreenStateComponent);
}

QCoro::Task<> OrdersScreenState::loadOrders(quint64 generation) {
    // The screen can be destroyed during either wait below. Members are therefore read before the
    // first co_await, results are gathered in locals, and no member is touched again until `self`
    // has been checked.
    QPointer<OrdersScreenState> self(this);
    ApiClient &client = services().apiClient();
    const QString path = QStringLiteral("/api/pos/orders/") + _branchId;
    std::exception_ptr error;
    OrderList list;
    QList<UnreadableOrder> unreadable;
    try {
        ApiClient::Options options;
        options.readBodyItself = true; // the history is read beside the UI thread
        HttpReply reply = co_await client.get(path, {}, options);
        // The reader captures nothing, so the work beside the UI thread shares no state with the
        // screen.
        auto read = readReplyOffUiThread(std::move(reply), [](const Json &data) { return Order::listFromReply(data); });
        OrderListRead orders = co_await std::move(read);
        list = std::make_shared<const QList<Order>>(std::move(orders.orders));
        unreadable = std::move(orders.unreadable);
    } catch (...) {
        // The error is only kept here and handled after the generation check, so an outdated load
        // can no more put up an error than a list.
        error = std::current_exception();
    }
    // Only the newest load counts, and only while the screen lives.
    if (!self || generation != self->_loadGeneration)
        co_return;
    // An outdated load has returned above without touching these flags, so a pull followed by a
    // second refresh stays marked until the newer load ends.
    _orders.isLoading = false;
    _pullRefreshing = false;
    if (error) {
        // The list loaded before stays for the next success; the error view shows meanwhile.
        _orders.error = error;
        _orders.errorText = caughtErrorText(error);
        Log::line(ordersScreenStateComponent, QStringLiteral("❌ Error loading orders: ") + _orders.errorText);
    } else {
        _orders.data = list;
        // Without clearing the error, viewState() would go on answering "error" over a good list.
        _orders.error = nullptr;
        _orders.errorText.clear();
        for (const UnreadableOrder &order : unreadable)
            Log::line(ordersScreenStateComponent,
                      QStringLiteral("⚠️ Order left out of the list, unreadable: %1 (%2)").arg(order.name, order.reason));
        _unreadableNote = OrdersViewModel::unreadableNote(unreadable);
    }
    rebuild();
}

// Without loaded data the list and cards are left as they are, so code that empties `_orders` must
// also clear `_shownOrders` and `_cards`. The detail is built every time, since its buttons can
// change while the list does not.
void OrdersScreenState::rebuild() {
    if (_orders.hasData()) {
        const OrderList shown = _listFilter.filter(*_orders.data, _selectedFilter, _searchQuery, services().clock());
        // This compares the shared pointers, not the orders in them. Cards are made in list order,
        // so card i stands for order i, which selectOrder() relies on.
        if (shown != _shownOrders) {
            _shownOrders = shown;
            _cards.clear();
            for (int i = 0; i < _shownOrders->size(); ++i)
                _cards.append(OrdersViewModel::card(_shownOrders->at(i), i));
        }
    }
    _detail = _selectedOrder ? OrdersViewModel::detail(*_selectedOrder, runningCorrections(*_selectedOrder))
                             : QVariantMap();
    emit changed();
}

void OrdersScreenState::refresh() {
    if (isShown())
        load();
}

void OrdersScreenState::pullToRefresh() {
    if (!isShown())
        return;
    _pullRefreshing = true;
    load();
    // load() emits nothing, so QML learns of the waiting pull only through this.
    emit changed();
}

// An unknown name leaves the filter alone. An open detail stays even when its order drops out of
// the narrowed list, because `_selectedOrder` is a copy.
void OrdersScreenState::selectFilter(const QString &name) {
    const std::optional<OrderFilter> filter = OrderFilters::fromName(name);
    if (!filter || !isBound())
        return;
    _selectedFilter = *filter;
    rebuild();
}

void OrdersScreenState::searchTextChanged(const QString &text) {
    if (!_searchDebouncer)
        return;
    _searchDebouncer->run([this, text] {
        // Checked when the delay is over, not while typing, as the screen may have stopped being
        // shown in between; the text is then dropped.
        if (!isShown())
            return;
        _searchQuery = text;
        rebuild();
    });
}

void OrdersScreenState::clearSearch() {
    if (!_searchDebouncer)
        return;
    // A search typed just before must not come back into the emptied field.
    _searchDebouncer->dispose();
    _searchQuery.clear();
    rebuild();
}

void OrdersScreenState::selectOrder(int index) {
    // The index comes from QML and is checked against the current list: with three orders 0 to 2
    // pass, and with no list yet nothing does.
    if (!isShown() || !_shownOrders || index < 0 || index >= _shownOrders->size())
        return;
    _selectedOrder = _shownOrders->at(index);
    rebuild();
}

void OrdersScreenState::closeDetail() {
    if (!isShown() || !_selectedOrder)
        return;
    _selectedOrder.reset();
    rebuild();
}

void OrdersScreenState::back() {
    if (!isShown())
        return;
    // Only the narrow layout treats the detail as a step of its own. On a wide one, back leaves
    // the screen even with an order open; closeDetail() is the way to the list there.
    if (!wideLayout() && _selectedOrder) {
        _selectedOrder.reset();
        rebuild();
        return;
    }
    if (page() && page()->canPop())
        popPage();
    else
        go(RoutePaths::map(_branchId));
}

void OrdersScreenState::runAction(const QString &action) {
    if (!isShown() || !_selectedOrder)
        return;
    // A copy, because the selection can be reset while the action is still running.
    const Order order = *_selectedOrder;
    // The buttons' rules hold here too: a hidden or disabled button does nothing.
    bool allowed = false;
    // The buttons are worked out anew instead of read from `_detail`, and an action name not among
    // them stays refused.
    for (const QVariant &entry : OrdersViewModel::actions(order, runningCorrections(order))) {
        const QVariantMap button = entry.toMap();
        if (button.value(QStringLiteral("action")).toString() == action)
            allowed = button.value(QStringLiteral("enabled")).toBool();
    }
    if (!allowed)
        return;
    AppServices &app = services();
    const QPointer<OrdersScreenState> self(this);
    if (OrdersCorrectionCheck::kindOf(action)) {
        const PendingInvoiceCorrections &corrections = app.invoiceCorrections();
        // A correction of this invoice, of whatever kind, is on its way or its outcome is still
        // open: every correction button sends nothing and says the same wait (once its reply proved
        // nothing, after a read of the list, which settles it when the correction shows there).
        if (corrections.holding(order.id))
            runTask(OrdersCorrectionCheck::tapped(app, order.id), ordersScreenStateComponent);
        else if (corrections.askingFirst(order.id))
            runTask(correctAfterCheck(app, action, order, self), ordersScreenStateComponent);
        else
            startCorrection(action, order);
        return;
    }
    if (action == QLatin1String("printReceipt"))
        runTask(printReceipt(app, order, self), ordersScreenStateComponent);
    else if (action == QLatin1String("printInvoicePdf"))
        runTask(printInvoicePdf(app, order, self), ordersScreenStateComponent);
    else if (action == QLatin1String("shareDigitalReceipt"))
        runTask(shareDigitalReceipt(app, order, self), ordersScreenStateComponent);
}

// Nothing is checked again here, so callers must first have ruled out a held or unchecked
// correction of the invoice.
void OrdersScreenState::startCorrection(const QString &action, const Order &order) {
    AppServices &app = services();
    const QPointer<OrdersScreenState> self(this);
    if (action == QLatin1String("changePayment"))
        changePaymentTapped(order);
    else if (action == QLatin1String("cancel"))
        runTask(showCancelDialog(app, _branchId, order, self), ordersScreenStateComponent);
    else if (action == QLatin1String("restore"))
        runTask(showRestoreDialog(app, _branchId, order, self), ordersScreenStateComponent);
}

// Action and order are taken by value because runAction() returns while the question is still
// open, and references to its locals would dangle.
QCoro::Task<> OrdersScreenState::correctAfterCheck(AppServices &app, QString action, Order order,
                                                   QPointer<OrdersScreenState> screen) {
    QCoro::Task<bool> asking = OrdersCorrectionQuestion::checkedFirst(app, order.id);
    const bool goOn = co_await std::move(asking);
    // A yes is not enough: if the screen is no longer shown by then, the correction is not
    // started.
    if (goOn && shown(screen))
        screen->startCorrection(action, order);
}

void OrdersScreenState::toast(AppServices &app, const QPointer<OrdersScreenState> &screen, const QString &text,
                              ToastType type) {
    if (shown(screen))
        showAppToast(app.messages(), text, type);
}

void OrdersScreenState::reloadAfterCorrection(bool closeDetail) {
    load();
    if (closeDetail)
        _selectedOrder.reset();
    // Runs at once, without waiting for the reply: the old list stays visible, but the detail
    // closes or gets its current button states now.
    rebuild();
}

void OrdersScreenState::reloadAfterUnknownOutcome() {
    // Unlike reloadAfterCorrection(), this drops the old list first. With `_shownOrders` empty,
    // selectOrder() refuses every index until the new list is in.
    _orders = {};
    _shownOrders.reset();
    _cards.clear();
    _unreadableNote.clear();
    _selectedOrder.reset();
    _pullRefreshing = false;
    load();
    rebuild();
}

void OrdersScreenState::setRestoring(bool restoring) {
    _isRestoring = restoring;
    rebuild();
}

OrdersViewModel::RunningCorrections OrdersScreenState::runningCorrections(const Order &order) const {
    if (!isBound())
        return {.restore = _isRestoring};
    const PendingInvoiceCorrections &corrections = services().invoiceCorrections();
    // `_isRestoring` belongs to the screen, not to one order, so while it is set restore counts as
    // running for whichever order is asked about. The other two go by the invoice's id alone.
    return {.changePayment = corrections.isRunning(InvoiceCorrectionKind::changePayment, order.id),
            .cancel = corrections.isRunning(InvoiceCorrectionKind::cancel, order.id),
            .restore = _isRestoring || corrections.isRunning(InvoiceCorrectionKind::restore, order.id)};
}

void OrdersScreenState::correctionSettled(InvoiceCorrectionKind kind, const QString &orderId, bool landed) {
    if (!isShown())
        return;
    // A cancelled or restored invoice offers none of its corrections any more; the detail is a
    // copy from before and would.
    if (landed && kind != InvoiceCorrectionKind::changePayment && _selectedOrder && _selectedOrder->id == orderId)
        _selectedOrder.reset();
    load();
    rebuild();
}
