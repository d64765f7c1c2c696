/*
 * Serves the settings of whichever branch is current, out of a cache keyed by branch id. A change
 * of branch and a change of the current branch's entry both end in changed(). With no branch set,
 * read() throws while peek() gives an empty value.
 */
#include "core/providers/pos_settings_provider.h"

#include "core/network/app_error.h"
#include "core/providers/current_branch_id.h"
#include "core/services/pos_settings_service.h"

#include <QPointer>

POSSettingsProvider::POSSettingsProvider(CurrentBranchId &branch, POSSettingsService &service,
                                         QObject *parent)
    : QObject(parent), _branch(branch),
      _cache([service = QPointer<POSSettingsService>(&service)](const QString &branchId) -> QCoro::Task<POSSettings> {
          // The service may be destroyed before a later load; the guarded pointer turns that into
          // an error.
          if (!service)
              throw ServiceError(QStringLiteral("POS settings service is gone"));
          return service->loadSettings(branchId);
      }) {
    connect(&_branch, &CurrentBranchId::changed, this, &POSSettingsProvider::branchChanged);
    connect(_cache.notifier(), &KeyedCacheSignals::changed, this, [this](const QString &key) {
        // Without a current branch this is false for every key.
        if (_branch.value() == key)
            emit changed();
    });
}

void POSSettingsProvider::branchChanged() {
    // The branch has already changed here, so this drops the new branch's entry, not the old
    // one's.
    invalidate();
    emit changed();
}

QCoro::Task<POSSettings> POSSettingsProvider::read() {
    const std::optional<QString> branchId = _branch.value();
    if (!branchId)
        throw ServiceError(QStringLiteral("No branchId set for POS settings"));
    co_return co_await _cache.read(*branchId);
}

QCoro::Task<POSSettings> POSSettingsProvider::readBranchRetryingFallback(QString branchId) {
    // Only a settled fallback is dropped and loaded again; a running load is shared, and real
    // settings come from the cache.
    const AsyncValue<POSSettings> cached = _cache.peek(branchId);
    if (!cached.isLoading && cached.hasData() && cached.data->isFallback)
        _cache.invalidate(branchId);
    POSSettings settings = co_await _cache.read(branchId);
    co_return settings;
}

AsyncValue<POSSettings> POSSettingsProvider::peek() const {
    const std::optional<QString> branchId = _branch.value();
    return branchId ? _cache.peek(*branchId) : AsyncValue<POSSettings>{};
}

void POSSettingsProvider::invalidate() {
    if (const std::optional<QString> branchId = _branch.value())
        _cache.invalidate(*branchId);
}
