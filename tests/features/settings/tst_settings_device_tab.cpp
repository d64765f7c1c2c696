// The device tab: the two device switches (fresh device, storing, loading, a store that refuses
// the value) and the server in use.
#include "core/config/server_config_notifier.h"
#include "core/services/device_switch_notifier.h"
#include "settings_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace tst_settings_device_tab {

// Exercises the settings screen's state object directly, without a QML view: a test creates its
// own fixture, sets a device switch or the server address, and reads back the maps and text the
// state offers. Changes to a switch are followed by await(state->settled()), so that the store,
// the toast and the change signals are compared once the write has ended. The refusing store is
// set up through the same fixture, which also hands out the preferences and the toast to compare
// with.
class TestSettingsDeviceTab : public QObject {
    Q_OBJECT

private slots:
    void switchesOfAFreshDevice() {
        SettingsFixture device;
        // Bound by hand so that the state can be read before the event loop turns. The two
        // "loading" compares have to stay ahead of the first QTRY line, which lets the store
        // answer.
        auto state = std::make_unique<UnifiedSettingsScreenState>();
        state->bind(device.env.services());
        // Until the store has answered, only the progress indicator shows.
        QCOMPARE(state->lockAfterCheckout().value("kind"), QVariant("loading"));
        QCOMPARE(state->showAllCategories().value("kind"), QVariant("loading"));
        QTRY_COMPARE(state->lockAfterCheckout(), (QVariantMap{{"kind", "value"}, {"on", false}}));
        // Compared without waiting: both switches must have left "loading" by the time the first
        // one has.
        QCOMPARE(state->showAllCategories(), (QVariantMap{{"kind", "value"}, {"on", false}}));
    }

    void switchingStores_data() {
        QTest::addColumn<bool>("lock");
        QTest::newRow("Nach Bestellung sperren") << true;
        QTest::newRow("Alle Kategorien anzeigen") << false;
    }
    void switchingStores() {
        QFETCH(bool, lock);
        SettingsFixture device;
        auto state = device.open();
        // The spies are attached before the switch is set. A count of 1 means the setter announces
        // the value once and the finished write does not announce it again.
        QSignalSpy lockRow(state.get(), &UnifiedSettingsScreenState::lockAfterCheckoutChanged);
        QSignalSpy categoriesRow(state.get(), &UnifiedSettingsScreenState::showAllCategoriesChanged);
        if (lock)
            state->setLockAfterCheckout(true);
        else
            state->setShowAllCategories(true);
        await(state->settled());
        const QString key = lock ? "device_lock_after_checkout" : "device_show_all_categories";
        QCOMPARE(device.preferences().getBool(key), true);
        QCOMPARE((lock ? state->lockAfterCheckout() : state->showAllCategories()).value("on"), QVariant(true));
        // Only the row of the switch redraws.
        QCOMPARE(lockRow.size(), lock ? 1 : 0);
        QCOMPARE(categoriesRow.size(), lock ? 0 : 1);
        QCOMPARE(device.toast(), QString());
    }

    // Not stored: the switch keeps the new value for this run, and the staff learn that it
    // will be gone after a restart.
    void storeFailureIsSaid() {
        SettingsFixture device;
        auto state = device.open();
        // The load must be over first, otherwise the value compared at the end could come from the
        // store and not from the setter.
        QTRY_COMPARE(state->lockAfterCheckout().value("kind"), QVariant("value"));
        device.refuseWrites();
        state->setLockAfterCheckout(true);
        await(state->settled());
        QCOMPARE(device.toast(), QStringLiteral("Fehler beim Speichern: Exception: Geräteeinstellung konnte nicht gespeichert werden"));
        QCOMPARE(device.toastIcon(), SettingsFixture::iconOf(ToastType::Error));
        QCOMPARE(state->lockAfterCheckout().value("on"), QVariant(true));
        QVERIFY(device.env.services().deviceLockAfterCheckout().isOn());
        // Asks for the key itself, since reading a bool would not tell a missing entry from a
        // stored false.
        QVERIFY(!device.preferences().contains("device_lock_after_checkout"));
    }

    void server() {
        SettingsFixture device;
        auto state = device.open();
        QCOMPARE(state->serverText(), QStringLiteral("Nicht konfiguriert"));
        QSignalSpy serverRow(state.get(), &UnifiedSettingsScreenState::serverTextChanged);
        await(device.env.services().serverConfig().setServerUrl(QStringLiteral("https://mitte.kasse.test")));
        QCOMPARE(state->serverText(), QStringLiteral("https://mitte.kasse.test"));
        QVERIFY(serverRow.size() >= 1);
    }
};

} // namespace tst_settings_device_tab

QTEST_MAIN(tst_settings_device_tab::TestSettingsDeviceTab)
#include "tst_settings_device_tab.moc"
