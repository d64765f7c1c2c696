#pragma once

#include "core/error/debouncer.h"
#include "core/error/toast_type.h"
#include "core/models/order_history_payment_method.h"
#include "core/services/pending_invoice_corrections.h"
#include "core/utils/async_value.h"
#include "features/orders/order_filter.h"
#include "features/orders/orders_view_model.h"
#include "features/orders/restore_invoice_dialog_state.h"
#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

// The order history of one branch ("/orders/:branchId", "Rechnungen"): the branch's invoices,
// narrowed by a chip and a debounced search, and the detail of the one tapped. The state owns the
// loaded list, so every visit loads anew; a reload keeps showing the list loaded before, and only
// the newest load counts. Narrow windows show the list or the detail; wide ones show a selected
// order as two cards in place of the list. Declared inside OrdersScreen.qml.
class OrdersScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString branchId READ branchId WRITE setBranchId NOTIFY changed)
    // The screen's width, which chooses the layout.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(bool wideLayout READ wideLayout NOTIFY changed)
    // "loading" (nothing loaded yet), "error" or "data".
    Q_PROPERTY(QString viewState READ viewState NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The chips: [{name, label}], and the selected one's name.
    Q_PROPERTY(QVariantList chips READ chips CONSTANT)
    Q_PROPERTY(QString filter READ filterName NOTIFY changed)
    // The search text in force (after the debounce); the clear button shows while it is not empty.
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // Above the list: the orders of the reply that could not be read, by name; empty when none.
    Q_PROPERTY(QString unreadableNote READ unreadableNote NOTIFY changed)
    // A pull-to-refresh waits for its load.
    Q_PROPERTY(bool pullRefreshing READ pullRefreshing NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY changed)
    Q_PROPERTY(bool isRestoring READ isRestoring NOTIFY changed)
public:
    static constexpr std::chrono::milliseconds defaultSearchDelay{400};

    explicit OrdersScreenState(QObject *parent = nullptr);
    ~OrdersScreenState() override;

    QString branchId() const { return _branchId; }
    // Tests without a page; a page's "branchId" argument wins.
    void setBranchId(const QString &branchId);
    // Tests: the search debounce, before the state is bound.
    void setSearchDelay(std::chrono::milliseconds delay);

    double width() const { return _width; }
    void setWidth(double width);
    bool wideLayout() const;

    QString viewState() const;
    QString errorText() const;
    static QVariantList chips();
    OrderFilter filter() const { return _selectedFilter; }
    QString filterName() const { return OrderFilters::name(_selectedFilter); }
    QString searchQuery() const { return _searchQuery; }
    QVariantList cards() const { return _cards; }
    QString unreadableNote() const { return _unreadableNote; }
    bool pullRefreshing() const { return _pullRefreshing; }
    bool hasSelection() const { return _selectedOrder.has_value(); }
    QVariantMap detail() const { return _detail; }
    bool isRestoring() const { return _isRestoring; }

    // The orders shown (after chip and search) and the open one.
    OrderList shownOrders() const { return _shownOrders; }
    const std::optional<Order> &selectedOrder() const { return _selectedOrder; }
    int filterRuns() const { return _listFilter.filterRuns(); }
    bool searchPending() const { return _searchDebouncer && _searchDebouncer->isPending(); }

    // The app bar's refresh button and "Erneut versuchen": a new load, not awaited.
    Q_INVOKABLE void refresh();
    // Pull-to-refresh: a new load; `pullRefreshing` holds until it has ended.
    Q_INVOKABLE void pullToRefresh();
    // A tap on a chip, also on the selected one.
    Q_INVOKABLE void selectFilter(const QString &name);
    // Every change of the search field's text; the search follows after the debounce.
    Q_INVOKABLE void searchTextChanged(const QString &text);
    // The clear button: no search, at once.
    Q_INVOKABLE void clearSearch();
    // A tap on a card of the shown list.
    Q_INVOKABLE void selectOrder(int index);
    // The products card's back arrow: the list returns.
    Q_INVOKABLE void closeDetail();
    // The app bar's back button: the narrow detail returns to the list; otherwise the screen
    // pops, or goes to the branch's table map when there is nothing to pop.
    Q_INVOKABLE void back();
    // An action button of the detail, by its action name (see OrdersViewModel::actions).
    Q_INVOKABLE void runAction(const QString &action);

signals:
    void changed();

protected:
    void start() override;

private:
    void load();
    QCoro::Task<> loadOrders(quint64 generation);
    void rebuild();

    // The order's actions. Each takes a copy of the order; requests and print jobs run to their
    // end when the screen goes, but their toasts and follow-ups happen only while it is shown.
    // Reprint, A4 invoice and digital receipt link (orders_output_actions.cpp):
    static QCoro::Task<> printReceipt(AppServices &app, Order order, QPointer<OrdersScreenState> screen);
    static QCoro::Task<> printInvoicePdf(AppServices &app, Order order, QPointer<OrdersScreenState> screen);
    static QCoro::Task<> shareDigitalReceipt(AppServices &app, Order order, QPointer<OrdersScreenState> screen);
    // Cancelling, restoring and changing the payment method (orders_correction_actions.cpp).
    // A correction goes to the backend only while no correction of the invoice, of any kind, is
    // on its way or waits for the re-read of an unknown outcome (AppServices::invoiceCorrections(),
    // a view of the record of unsettled requests); the branch travels with it, as the re-read
    // needs it after the screen has gone or the till has restarted.
    // The correction's own road, once nothing holds the invoice: its dialog, then its request.
    void startCorrection(const QString &action, const Order &order);
    // The invoice's last correction ended unchecked: "Zuerst prüfen" first, then the correction.
    static QCoro::Task<> correctAfterCheck(AppServices &app, QString action, Order order,
                                           QPointer<OrdersScreenState> screen);
    // A tap on "Zahlungsart ändern": the dialog once the methods are loaded (the first tap of a
    // run starts their load and says so).
    void changePaymentTapped(const Order &order);
    static QCoro::Task<> showCancelDialog(AppServices &app, QString branchId, Order order,
                                          QPointer<OrdersScreenState> screen);
    static QCoro::Task<> cancelOrder(AppServices &app, QString branchId, Order order, QString reason,
                                     QPointer<OrdersScreenState> screen);
    static QCoro::Task<> showRestoreDialog(AppServices &app, QString branchId, Order order,
                                           QPointer<OrdersScreenState> screen);
    // Fills the open restore dialog's word on the invoice's table from a read of its cart.
    static QCoro::Task<> noteWhetherTableTaken(AppServices &app, Order order,
                                               QPointer<RestoreInvoiceDialogState> dialog);
    static QCoro::Task<> restoreInvoice(AppServices &app, QString branchId, Order order,
                                        QPointer<OrdersScreenState> screen);
    static QCoro::Task<> showChangePaymentDialog(AppServices &app, QString branchId, Order order, QStringList methods,
                                                 QPointer<OrdersScreenState> screen);
    static QCoro::Task<> changePaymentMethod(AppServices &app, QString branchId, Order order, QString methodName,
                                             QPointer<OrdersScreenState> screen);

    static bool shown(const QPointer<OrdersScreenState> &screen) { return screen && screen->isShown(); }
    // A toast of an action, only while its screen is shown.
    static void toast(AppServices &app, const QPointer<OrdersScreenState> &screen, const QString &text, ToastType type);
    // What a failed correction tells: `prefix` and, when its outcome is unknown, `hint` (with
    // "%1" for the re-read time); a certain failure is a toast of `certainType`.
    struct CorrectionFailureWords {
        QString logLine;
        QString prefix;
        QString hint;
        ToastType certainType = ToastType::Info;
    };
    // A correction failed: a certain failure ends it and shows `prefix` and the error's text while
    // the screen is shown. One whose outcome is unknown waits for its re-read (`sent`, its
    // re-read time set here), reloads (below) while the screen is shown, and shows `prefix`,
    // `hint` and the backend's own text until staff close it, wherever they are.
    static void correctionFailed(AppServices &app, const QPointer<OrdersScreenState> &screen,
                                 UnsettledInvoiceCorrection sent, const CorrectionFailureWords &words,
                                 const std::exception_ptr &error);
    // After a correction: the list loads anew; a cancel or restore also closes the detail.
    void reloadAfterCorrection(bool closeDetail);
    // After a correction whose outcome is unknown: the list shown and the detail go, and the list
    // loads anew. Until it is back nothing can be tapped, so no correction runs on a stale order.
    void reloadAfterUnknownOutcome();
    void setRestoring(bool restoring);
    // Which corrections of the order run now (their buttons are disabled).
    OrdersViewModel::RunningCorrections runningCorrections(const Order &order) const;
    // A waiting correction was settled by its re-read: the list loads anew; one that landed
    // closes a detail that still shows the invoice as it was before it.
    void correctionSettled(InvoiceCorrectionKind kind, const QString &orderId, bool landed);

    QString _branchId;
    double _width = 0;
    std::chrono::milliseconds _searchDelay = defaultSearchDelay;

    OrderFilter _selectedFilter = OrderFilter::today;
    QString _searchQuery;
    std::optional<Order> _selectedOrder; // the order as it was when tapped
    bool _isRestoring = false;
    std::unique_ptr<Debouncer> _searchDebouncer;
    OrderListFilter _listFilter;

    AsyncValue<OrderList> _orders;
    quint64 _loadGeneration = 0;
    bool _pullRefreshing = false;

    OrderList _shownOrders;
    QVariantList _cards;
    QString _unreadableNote;
    QVariantMap _detail;
};
