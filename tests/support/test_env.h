#pragma once

#include "core/app_services.h"
#include "fake_backend.h"
#include "fake_clock.h"
#include "fixture_printers.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTest>
#include <exception>
#include <functional>
#include <optional>
#include <memory>

// Everything a service test needs: a fake backend with the demo data, its kitchen and bar
// printers listening on free ports, and AppServices talking to it with a fresh preferences file
// and a fake clock.
class TestEnv {
public:
    TestEnv();
    // With the test settings changed first (a till that lacks a setting).
    explicit TestEnv(const std::function<void(AppSettings &)> &adjustSettings);
    // Ends what the test's screens left running (settleScreens) while the services they use
    // still exist.
    ~TestEnv();

    // The till is killed and started again on the same state files: what the screens left running
    // ends, the services are torn down and built again from the preferences and the record of
    // unsettled requests, at the clock's time. `beforeStart` puts the test's stand-ins (a timer
    // source) in place before the record is read and its roads start.
    void restartServices(const std::function<void(AppServices &)> &beforeStart = {});

    FakeBackend &backend() { return *_backend; }
    AppServices &services() { return *_services; }
    FakeClock &clock() { return *_clock; }
    FixturePrinters &printers() { return _printers; }
    QString preferencesFile() const { return _dir.filePath(QStringLiteral("preferences.json")); }
    QString tempPath(const QString &name) const { return _dir.filePath(name); }

private:
    void startServices(std::unique_ptr<FakeClock> clock, const std::function<void(AppServices &)> &beforeStart);

    QTemporaryDir _dir;
    AppSettings _settings;
    FixturePrinters _printers;
    std::unique_ptr<FakeBackend> _backend;
    FakeClock *_clock = nullptr; // owned by _services
    std::unique_ptr<AppServices> _services;
};

// Settings for tests: a fresh random token and the given development address; the receipt
// signing key is the tests' own (25 characters, as the backend's are).
AppSettings testSettings(const QString &token, const QString &developmentServerUrl);
inline const QString testReceiptSigningKey = QStringLiteral("test-receipt-signing-key1");

// Runs a task to its end on a nested event loop and returns its value or rethrows its failure
// (tests only). QCoro 0.8's own waitFor never returns when the task throws.
template <typename T> T await(QCoro::Task<T> &&task) {
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto run = [](QCoro::Task<T> task, QEventLoop &loop, std::optional<T> &value,
                  std::exception_ptr &error, bool &done) -> QCoro::Task<> {
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto runner = run(std::move(task), loop, value, error, done);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void await(QCoro::Task<> &&task) {
    auto wrapped = [](QCoro::Task<> task) -> QCoro::Task<bool> {
        co_await std::move(task);
        co_return true;
    };
    await(wrapped(std::move(task)));
}
