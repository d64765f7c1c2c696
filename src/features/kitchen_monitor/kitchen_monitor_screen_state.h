#pragma once

#include "features/kitchen_monitor/monitor_card_model.h"
#include "features/kitchen_monitor/monitor_filter.h"
#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

class AppServices;
class SoundPlayer;
struct MapData;

// The kitchen monitor of one branch: every sent cart with units the kitchen has not finished, one
// card per cart, oldest first, narrowed to kitchen or bar lines on request. Reloads the branch's
// map data every 5 seconds while auto refresh is on, chimes when new pending units appear, and
// completes a whole cart for the cook. Declared inside KitchenMonitorScreen.qml; tests make one
// and bind it to their services.
class KitchenMonitorScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString branchId READ branchId NOTIFY pageChanged)
    Q_PROPERTY(QString filter READ filterName NOTIFY changed)
    Q_PROPERTY(bool autoRefresh READ autoRefresh NOTIFY changed)
    Q_PROPERTY(bool soundOn READ soundOn NOTIFY changed)
    // "loading", "error", "orders" or "printerOnly".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The cards, kept by cart id: a refresh changes a card in place, so a card paged to its
    // lower lines does not jump back when its waiting time moves on.
    Q_PROPERTY(MonitorCardModel *cardModel READ cardModel CONSTANT)
    Q_PROPERTY(int allCount READ allCount NOTIFY changed)
    Q_PROPERTY(int kitchenCount READ kitchenCount NOTIFY changed)
    Q_PROPERTY(int barCount READ barCount NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds defaultRefreshInterval{5000};
    static inline const QString soundAsset = QStringLiteral("sounds/ping.mp3");

    explicit KitchenMonitorScreenState(QObject *parent = nullptr);
    ~KitchenMonitorScreenState() override;

    // Tests: services, branch and the refresh interval without a view.
    void bind(AppServices &services, const QString &branchId,
              std::chrono::milliseconds refreshInterval = defaultRefreshInterval);

    QString branchId() const { return _branchId; }

    MonitorFilter filter() const { return _filter; }
    QString filterName() const { return monitorFilterName(_filter); }
    bool autoRefresh() const { return _autoRefresh; }
    bool soundOn() const { return _soundOn; }
    QString view() const { return _view; }
    QString errorText() const { return _errorText; }
    QVariantList cards() const { return _cardModel->cards(); }
    MonitorCardModel *cardModel() const { return _cardModel; }
    int allCount() const { return _allCount; }
    int kitchenCount() const { return _kitchenCount; }
    int barCount() const { return _barCount; }
    QString emptyText() const;
    bool refreshTimerActive() const { return _refreshTimer.isActive(); }
    QSet<QString> completingIds() const { return QSet<QString>(_completing.keyBegin(), _completing.keyEnd()); }

    Q_INVOKABLE void setFilter(const QString &name);
    Q_INVOKABLE void toggleSound();
    Q_INVOKABLE void toggleAutoRefresh();
    // "Jetzt aktualisieren" and the error view's "Erneut versuchen".
    Q_INVOKABLE void refreshNow();
    // "Erledigt" on a card: the card goes at once; it returns when the backend refuses.
    Q_INVOKABLE void completeOrder(const QString &cartId);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE static int columnsForWidth(double width);

signals:
    void changed();

protected:
    void start() override;

private:
    // Bound, not left, and its page (when it has one) on the stack in use.
    bool active() const;
    void followPage();
    // Starts the first load of the branch's map data, or reloads data already read.
    void loadMapData();
    void startAutoRefresh();
    void leave();
    void watch();
    void rebuild();
    void showOrders(const MapData &data);
    void playNotificationSound();
    QCoro::Task<> complete(QString cartId);

    QPointer<RoutePage> _followedPage;
    bool _left = false;
    QString _branchId;
    std::chrono::milliseconds _refreshInterval = defaultRefreshInterval;

    MonitorFilter _filter = MonitorFilter::all;
    bool _autoRefresh = true;
    bool _soundOn = true;
    QTimer _refreshTimer;
    // A cart marked done stays hidden while its request runs and until map data loaded after the
    // backend's answer has been seen; from then on it is hidden only while nothing is pending.
    enum class Completion { requestRunning, awaitingFreshData, confirmed };
    void mapDataChanged();

    QSet<QString> _knownPendingKeys;
    QHash<QString, Completion> _completing;
    std::unique_ptr<SoundPlayer> _player;

    QString _view = QStringLiteral("loading");
    QString _errorText;
    MonitorCardModel *_cardModel = nullptr; // a child of the state
    int _allCount = 0;
    int _kitchenCount = 0;
    int _barCount = 0;
};
