#pragma once

// A device for the settings screen's tests: the demo backend, a fresh preferences file with the
// given printer values, and the printer system replaced by scripted CUPS queues and a recording
// spooler, Bluetooth by a fake interface without an adapter (no real tool or device is used). The screen's state is made without a page.
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/message_center.h"
#include "core/error/toast_type.h"
#include "core/utils/preferences_store.h"
#include "features/settings/unified_settings_screen_state.h"
#include "fake_bluetooth_low_energy.h"
#include "fake_process_runner.h"
#include "fake_raw_spooler.h"
#include "test_env.h"

#include <QTest>
#include <QVariantMap>
#include <memory>

class SettingsFixture {
public:
    explicit SettingsFixture(const QVariantMap &stored = {}) {
        auto ownRunner = std::make_unique<FakeProcessRunner>();
        auto ownSpooler = std::make_unique<FakeRawSpooler>();
        runner = ownRunner.get();
        spooler = ownSpooler.get();
        runner->respond(QStringLiteral("lpstat"), 1, {}, "lpstat: No destinations added.");
        env.services().usePrinterSystem(std::move(ownRunner), std::move(ownSpooler), PrinterPlatform::Cups);
        auto ownBluetooth = std::make_unique<FakeBluetoothLowEnergy>();
        bluetooth = ownBluetooth.get();
        env.services().useBluetooth(std::move(ownBluetooth));
        store(stored);
    }

    // Answers still on their way (the Bluetooth check answers a turn later) arrive while the
    // device is still there.
    ~SettingsFixture() { QTest::qWait(10); }

    void store(const QVariantMap &stored) {
        PreferencesStore &preferences = env.services().preferences();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (it.value().typeId() == QMetaType::Bool)
                preferences.setBool(it.key(), it.value().toBool());
            else if (it.value().typeId() == QMetaType::Int)
                preferences.setInt(it.key(), it.value().toInt());
            else
                preferences.setString(it.key(), it.value().toString());
        }
    }

    // The screen opened, its printer configuration loaded.
    std::unique_ptr<UnifiedSettingsScreenState> open() {
        auto state = std::make_unique<UnifiedSettingsScreenState>();
        state->bind(env.services());
        await(state->settled());
        [&] { QTRY_VERIFY(state->bluetoothAvailable()); }(); // the check has answered
        return state;
    }

    // "chef" signed in with the branch "/branch/mitte" selected.
    void signInWithBranch() {
        AuthStateProvider &session = env.services().authState();
        QTRY_VERIFY(!session.loading());
        await(session.notifier().login(QStringLiteral("chef"), QStringLiteral("demo1234")));
        await(session.notifier().selectBranch(QStringLiteral("/branch/mitte")));
    }

    // The store refuses every write from now on (a full disk).
    void refuseWrites() {
        env.services().preferences().setBeforeCommitHook([](QSaveFile &) { return false; });
    }

    PreferencesStore &preferences() { return env.services().preferences(); }
    MessageCenter &messages() { return env.services().messages(); }
    QString toast() { return messages().showing() ? messages().message() : QString(); }
    QString toastIcon() { return messages().icon(); }
    static QString iconOf(ToastType type) { return toastStyle(type).icon; }

    TestEnv env;
    FakeProcessRunner *runner = nullptr;
    FakeRawSpooler *spooler = nullptr;
    FakeBluetoothLowEnergy *bluetooth = nullptr;
};
