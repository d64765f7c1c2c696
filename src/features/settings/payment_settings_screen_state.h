#pragma once

#include "core/services/payment/viva/viva_settings.h"
#include "core/services/payment/zvt/zvt_settings.h"
#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class SumUpService;
class VivaTerminalService;
class ZvtTerminalService;

// "Zahlungen" of the settings screen: whether the back office has set up Viva.com, the three ZVT
// terminals and SumUp, and a test sale of 1,00 € on each terminal. Nothing is stored here; the
// settings live on the backend. Each time the tab comes into view (and after a SumUp login or
// logout) the settings are loaded anew, forced, through the same providers the checkout sells
// on, so the loads also refresh what the checkout uses. Each card keeps its last result while a
// reload runs, and the newest load of a card decides what it shows. A test sale's result is
// shown only while the screen is; the sale itself runs to its end. Declared inside
// PaymentSettingsTab.qml.
class PaymentSettingsScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap viva READ viva NOTIFY vivaChanged)
    Q_PROPERTY(QVariantList zvtRows READ zvtRows NOTIFY zvtChanged)
    Q_PROPERTY(bool sumUpLoggedIn READ sumUpLoggedIn NOTIFY sumUpChanged)
public:
    explicit PaymentSettingsScreenState(QObject *parent = nullptr);
    ~PaymentSettingsScreenState() override;

    QVariantMap viva() const;
    QVariantList zvtRows() const;
    bool sumUpLoggedIn() const { return _sumUpLoggedIn; }
    // A settings load or the SumUp query is on its way.
    bool isLoading() const { return _loadsRunning > 0; }

    // The tab came into view (true) or left it (false); coming into view reloads every card.
    Q_INVOKABLE void setTabShown(bool shown);
    // The four forced settings loads and the SumUp query, side by side.
    void reload();

    // The buttons.
    Q_INVOKABLE void runVivaTest(bool tapToPay);
    Q_INVOKABLE void runZvtTest(const QString &providerId);
    Q_INVOKABLE void sumUpLogin();
    Q_INVOKABLE void sumUpLogout();

signals:
    void vivaChanged();
    void zvtChanged();
    void sumUpChanged();

protected:
    void start() override;

private:
    struct ZvtRow {
        QString id;
        QString displayName;
        QPointer<ZvtTerminalService> provider;
        std::optional<ZvtSettingsSnapshot> snapshot; // none until its first load has finished
        quint64 generation = 0;                      // counts its loads: only the newest one is shown
        bool saleRunning = false;
    };

    QCoro::Task<> _loadViva();
    QCoro::Task<> _loadZvt(QString providerId);
    QCoro::Task<> _loadSumUp();
    QCoro::Task<> _runVivaTest(bool tapToPay);
    QCoro::Task<> _runZvtTest(QString providerId);
    QCoro::Task<> _sumUpLogin();
    QCoro::Task<> _sumUpLogout();
    // Shows an error toast while the screen is shown.
    void _showError(const QString &message);
    ZvtRow *zvtRow(const QString &providerId);
    std::shared_ptr<SumUpService> makeSumUpService();
    void loadFinished();
    void showToast(const QString &text, std::optional<QColor> color, std::chrono::milliseconds duration);

    bool _tabShown = false;
    int _loadsRunning = 0;

    bool _vivaRegistered = false;
    bool _vivaSupported = true; // asked with every load; the desktop has no Viva.com bridge
    QPointer<VivaTerminalService> _viva;
    std::optional<VivaSettingsSnapshot> _vivaSnapshot; // none until the first load has finished
    quint64 _vivaGeneration = 0;
    int _vivaLoadsRunning = 0;
    bool _vivaSaleRunning = false;

    std::vector<ZvtRow> _zvt; // "zvt-hobex", "zvt-global", "zvt", as far as registered

    // The SumUp client of the last load; shared with the calls still running on it.
    std::shared_ptr<SumUpService> _sumUp;
    bool _sumUpLoggedIn = false;
    quint64 _sumUpGeneration = 0;
};
