/*
 * Holds one on/off switch in memory, fills it from the preferences store and writes changes back.
 * The loading flag also decides between the two ways in: whichever of load and set runs first
 * clears it, and a load that comes second leaves the value alone.
 */
#include "core/services/device_switch_notifier.h"

#include "core/network/app_error.h"
#include "core/utils/preferences_store.h"

#include <QTimer>

DeviceSwitchNotifier::DeviceSwitchNotifier(PreferencesStore &store, QString key, QObject *parent)
    : QObject(parent), _store(store), _key(std::move(key)) {
    _value.isLoading = true;
    // The zero delay lets construction finish first, so a watcher connected right afterwards still
    // receives the signal from load.
    QTimer::singleShot(0, this, &DeviceSwitchNotifier::load);
}

void DeviceSwitchNotifier::load() {
    if (!_value.isLoading)
        return; // a setter came first; its value stands
    _value.isLoading = false;
    if (!_store.isLoaded() && !_store.load()) {
        _value.error = std::make_exception_ptr(
            AppError(QStringLiteral("Geräteeinstellungen konnten nicht gelesen werden")));
        _value.errorText = QStringLiteral("Geräteeinstellungen konnten nicht gelesen werden");
    } else {
        // A key that was never stored reads as off, without an error.
        _value.data = _store.getBool(_key).value_or(false);
    }
    emit changed();
}

QCoro::Task<> DeviceSwitchNotifier::set(bool on) {
    _value.isLoading = false;
    _value.error = nullptr;
    _value.errorText.clear();
    _value.data = on;
    emit changed();
    if (!_store.setBool(_key, on))
        throw AppError(QStringLiteral("Geräteeinstellung konnte nicht gespeichert werden"));
    co_return;
}
