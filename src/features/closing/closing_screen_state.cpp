#include "features/closing/closing_screen_state.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/providers/closing_providers.h"
#include "core/routing/route_page.h"
#include "core/utils/log.h"
#include "features/closing/closing_texts.h"
#include "features/closing/closing_view_model.h"

namespace {
const QString component = QStringLiteral("Closing");

QString errorText(const std::exception_ptr &error) { return QStringLiteral("Fehler: ") + caughtErrorText(error); }

// The view of one load: a spinner only while the key has no result yet; a reload keeps showing
// the previous data or error until the new result arrives; a failed reload shows the error.
template <typename T> QString viewStateOf(const AsyncValue<T> &value) {
    if (value.hasError())
        return QStringLiteral("error");
    if (value.hasData())
        return QStringLiteral("data");
    return QStringLiteral("loading");
}
} // namespace

ClosingScreenState::ClosingScreenState(QObject *parent) : ScreenState(parent) {}

void ClosingScreenState::setBranchId(const QString &branchId) {
    if (_branchId == branchId)
        return;
    _branchId = branchId;
    emit changed();
}

void ClosingScreenState::start() {
    if (RoutePage *routePage = page())
        _branchId = routePage->argument(QStringLiteral("branchId")).toString();
    _selectedDate = services().clock().now();
    ClosingProviders &providers = services().closingProviders();
    for (KeyedCacheSignals *notifier : {providers.closingData().notifier(), providers.turnoverDetail().notifier(),
                                        providers.turnoverHistory().notifier()})
        connect(notifier, &KeyedCacheSignals::changed, this, [this] { watch(); });
    watch();
}

QString ClosingScreenState::title() const {
    return detailView() ? QStringLiteral("Tagesabschluss Detail") : QStringLiteral("Tagesabschluss");
}

QString ClosingScreenState::formattedDate() const { return _selectedDate.toString(QStringLiteral("yyyy-MM-dd")); }

QString ClosingScreenState::closingDataKey() const {
    return ClosingProviders::closingDataKey(_branchId, formattedDate());
}

bool ClosingScreenState::createEnabled() const {
    return actionsAvailable() && _dayState == QLatin1String("data") && _dayPanel.value(QStringLiteral("open")).toBool() &&
           !_isCreating;
}

void ClosingScreenState::watch() {
    if (!isBound())
        return;
    ClosingProviders &providers = services().closingProviders();
    if (_selectedTurnoverId) {
        providers.turnoverDetail().ensureLoaded(*_selectedTurnoverId);
    } else {
        providers.closingData().ensureLoaded(closingDataKey());
        providers.turnoverHistory().ensureLoaded(_branchId);
    }
    rebuild();
}

void ClosingScreenState::rebuild() {
    if (_selectedTurnoverId) {
        rebuildDetail();
    } else {
        rebuildDay();
        rebuildHistory();
    }
    emit changed();
}

void ClosingScreenState::rebuildDay() {
    const AsyncValue<ClosingData> value = services().closingProviders().closingData().peek(closingDataKey());
    _dayState = viewStateOf(value);
    _dayPanel = _dayState == QLatin1String("data") ? ClosingViewModel::dayPanel(*value.data) : QVariantMap();
}

void ClosingScreenState::rebuildHistory() {
    const AsyncValue<TurnoverHistory> value = services().closingProviders().turnoverHistory().peek(_branchId);
    const QString state = viewStateOf(value);
    _historyErrorText = state == QLatin1String("error") ? errorText(value.error) : QString();
    _historyCards.clear();
    if (state == QLatin1String("data")) {
        const QDateTime now = services().clock().now();
        for (const TurnoverHistoryEntry &entry : *value.data)
            _historyCards.append(ClosingViewModel::historyCard(entry, now));
        _historyState = _historyCards.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    } else {
        _historyState = state;
    }
}

void ClosingScreenState::rebuildDetail() {
    const AsyncValue<ClosingData> value = services().closingProviders().turnoverDetail().peek(*_selectedTurnoverId);
    _detailState = viewStateOf(value);
    _detailErrorText = _detailState == QLatin1String("error") ? errorText(value.error) : QString();
    _report = _detailState == QLatin1String("data") ? ClosingViewModel::report(*value.data, _selectedDate) : QVariantMap();
}

void ClosingScreenState::back() {
    if (!isShown())
        return;
    if (_selectedTurnoverId) {
        _selectedTurnoverId.reset(); // the selected date stays: the day panel shows that day
        watch();
        return;
    }
    if (page() && page()->canPop())
        popPage();
    else
        go(QStringLiteral("/map/") + _branchId);
}

void ClosingScreenState::refresh() {
    if (!isBound())
        return;
    ClosingProviders &providers = services().closingProviders();
    providers.closingData().invalidateAll();
    providers.turnoverHistory().invalidateAll();
    if (_selectedTurnoverId)
        providers.turnoverDetail().invalidate(*_selectedTurnoverId);
}

void ClosingScreenState::retryHistory() {
    if (isBound())
        services().closingProviders().turnoverHistory().invalidateAll();
}

void ClosingScreenState::openTurnover(const QString &turnoverId) {
    if (!isBound() || _selectedTurnoverId)
        return;
    const AsyncValue<TurnoverHistory> history = services().closingProviders().turnoverHistory().peek(_branchId);
    if (!history.hasData())
        return;
    for (const TurnoverHistoryEntry &entry : *history.data) {
        if (entry.id != turnoverId)
            continue;
        const std::optional<QDateTime> date = parseClosingDateTime(entry.date);
        if (!date)
            return;
        _selectedDate = *date;
        _selectedTurnoverId = entry.id;
        watch();
        return;
    }
}

void ClosingScreenState::showCreateTurnoverDialog() {
    Log::line(component, QStringLiteral("Creating a day closing is not available on this till yet"));
}

void ClosingScreenState::printTurnoverReceipt(const QString &) {
    Log::line(component, QStringLiteral("Printing a day closing is not available on this till yet"));
}
