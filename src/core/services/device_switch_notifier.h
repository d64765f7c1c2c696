#pragma once

#include "core/utils/async_value.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class PreferencesStore;

// A boolean switch of this device in the preferences store. Starts loading and reads the store on
// the next turn of the event loop; a switch that is still loading, or failed to load, is off.
class DeviceSwitchNotifier : public QObject {
    Q_OBJECT
public:
    const AsyncValue<bool> &value() const { return _value; }
    bool isOn() const { return !_value.isLoading && _value.data.value_or(false); }
    QString key() const { return _key; }

signals:
    void changed();

protected:
    DeviceSwitchNotifier(PreferencesStore &store, QString key, QObject *parent);
    // Memory first, so the switch and its readers follow at once; then the store. Throws when the
    // value could not be stored (memory keeps the new value for the run).
    QCoro::Task<> set(bool on);

private:
    void load();

    PreferencesStore &_store;
    QString _key;
    AsyncValue<bool> _value;
};

// Whether the order screen shows all products of a meta-category at once.
class DeviceShowAllCategoriesNotifier : public DeviceSwitchNotifier {
    Q_OBJECT
public:
    static inline const QString preferenceKey = QStringLiteral("device_show_all_categories");
    explicit DeviceShowAllCategoriesNotifier(PreferencesStore &store, QObject *parent = nullptr)
        : DeviceSwitchNotifier(store, preferenceKey, parent) {}
    QCoro::Task<> setShowAllCategories(bool on) { return set(on); }
};

// Whether the device goes back to the staff selection after every sale.
class DeviceLockAfterCheckoutNotifier : public DeviceSwitchNotifier {
    Q_OBJECT
public:
    static inline const QString preferenceKey = QStringLiteral("device_lock_after_checkout");
    explicit DeviceLockAfterCheckoutNotifier(PreferencesStore &store, QObject *parent = nullptr)
        : DeviceSwitchNotifier(store, preferenceKey, parent) {}
    QCoro::Task<> setLockAfterCheckout(bool on) { return set(on); }
};
