/*
 * Covers the list of payment methods and the two switches stored per device. PaymentService is fed
 * various replies from the fake backend to pin down which shapes it accepts and which make it
 * throw. The switch notifiers begin in a loading state, take their value from the PreferencesStore
 * once the event loop runs, and read as off until then. Setting a switch changes memory first and
 * the store second, so the tests look at both sides separately, also when the file cannot be
 * written or read.
 */
#include "core/network/app_error.h"
#include "core/services/device_switch_notifier.h"
#include "core/services/payment_service.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "test_env.h"

#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

namespace tst_payments_and_device_switches {

namespace {
// Applied to the finished text, so rows can assemble their JSON from single-quoted pieces first.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }
const QString paymentsPath = QStringLiteral("/api/pos/payments");
} // namespace

class TestPaymentsAndDeviceSwitches : public QObject {
    Q_OBJECT
private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    // A missing or null "payments" counts as an empty list, not as an error. A bare list and a
    // list under "payments" mean the same, and a null isTip is accepted.
    void acceptedReplyShapes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        const QByteArray two = "[{'id':'a','name':'Bar'},{'id':'b','name':'Karte','isTip':null}]";
        QTest::newRow("empty list") << QByteArray("[]") << QStringList{};
        QTest::newRow("payments null") << q("{'payments':null}") << QStringList{};
        QTest::newRow("payments absent") << q("{'other':1}") << QStringList{};
        QTest::newRow("bare list") << q(two.constData()) << QStringList{"a", "b"};
        QTest::newRow("under payments") << q(("{'payments':" + two + "}").constData()) << QStringList{"a", "b"};
    }
    void acceptedReplyShapes() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        env->backend().route("GET", paymentsPath, [body](const FakeRequest &) {
            return FakeResponse::bytes(body, "application/json");
        });
        LogCapture log;
        const QList<PaymentMethod> methods = await(env->services().paymentService().getPaymentMethods());
        QStringList got;
        for (const PaymentMethod &m : methods)
            got.append(m.id);
        QCOMPARE(got, ids);
        // The complete log is compared, so a further line or a wrong number of methods fails the
        // row.
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("[PaymentService] Loading payment methods"),
                                          QStringLiteral("[PaymentService] Loaded %1 payment methods").arg(ids.size())}));
    }

    // All rows answer with 200, so it is the body that gets them rejected. One bad element fails
    // the whole reply; the valid method next to it is not returned on its own.
    void rejectedReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("one isTip as text fails all")
            << 200 << q("[{'id':'a','name':'Bar'},{'id':'b','name':'Karte','isTip':'x'}]");
        QTest::newRow("payments not a list") << 200 << q("{'payments':{'id':'a'}}");
        QTest::newRow("element not an object") << 200 << q("['a']");
        QTest::newRow("a text") << 200 << q("'Bar'");
    }
    void rejectedReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        env->backend().route("GET", paymentsPath, [status, body](const FakeRequest &) {
            return FakeResponse::bytes(body, "application/json", status);
        });
        QVERIFY_THROWS_EXCEPTION(JsonReadError, await(env->services().paymentService().getPaymentMethods()));
    }

    void status201Fails() {
        // The body is a valid empty list, which would be accepted with 200, so the status alone
        // causes the failure.
        env->backend().setFault(paymentsPath, {201, 0, false, "[]"});
        try {
            await(env->services().paymentService().getPaymentMethods());
            QFAIL("expected a failure");
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to load payment methods: 201"));
        }
    }

    void demoPaymentMethods() {
        const QList<PaymentMethod> methods = await(env->services().paymentService().getPaymentMethods());
        QVERIFY(methods.size() >= 3);
        QCOMPARE(methods.first().name, QStringLiteral("Bar"));
        // Cash needs no payment terminal, so its provider must be empty, while the second method
        // resolves to one.
        QVERIFY(methods.first().isCash && !methods.first().resolvedTerminalProvider());
        QCOMPARE(methods.at(1).resolvedTerminalProvider(), QStringLiteral("zvt"));
    }

    void freshDeviceShowsBothSwitchesOff() {
        auto &all = env->services().deviceShowAllCategories();
        auto &lock = env->services().deviceLockAfterCheckout();
        // Has to be checked before the event loop runs, since the stored values arrive through it.
        // QTRY_VERIFY below keeps the loop going while it waits.
        QVERIFY(all.value().isLoading && lock.value().isLoading);
        QTRY_VERIFY(!all.value().isLoading && !lock.value().isLoading);
        // A key that was never stored ends as a definite false, not as an empty optional.
        QCOMPARE(all.value().data, std::optional<bool>(false));
        QCOMPARE(lock.value().data, std::optional<bool>(false));
    }

    void aSwitchStillLoadingReadsOff() {
        // Stored before the switch is first asked for, so a loading switch that reads off is shown
        // to hide a true value, not merely to lack one.
        QVERIFY(env->services().preferences().setBool(QStringLiteral("device_lock_after_checkout"), true));
        auto &lock = env->services().deviceLockAfterCheckout();
        // Connected before the loop runs, so the change that ends the loading cannot slip by
        // unseen.
        QSignalSpy spy(&lock, &DeviceSwitchNotifier::changed);
        QVERIFY(lock.value().isLoading);
        QVERIFY(!lock.isOn());
        QVERIFY(spy.wait(1000));
        QVERIFY(lock.isOn());
    }

    void setterUpdatesMemoryFirstThenTheStore() {
        auto &all = env->services().deviceShowAllCategories();
        // Loading is waited for before the spy exists, so the one signal counted below belongs to
        // the setter.
        QTRY_VERIFY(!all.value().isLoading);
        QSignalSpy spy(&all, &DeviceSwitchNotifier::changed);
        bool onWhenNotified = false;
        // Takes its reading at the moment of the signal: the switch must be on while the store
        // still has no true value. After the await both would be true and the order could no
        // longer be seen.
        connect(&all, &DeviceSwitchNotifier::changed, this, [&] {
            onWhenNotified = all.isOn() && !env->services().preferences().getBool(
                                               QStringLiteral("device_show_all_categories")).value_or(false);
        });
        await(all.setShowAllCategories(true));
        QCOMPARE(spy.count(), 1);
        QVERIFY(onWhenNotified); // readers saw it before it was stored
        QCOMPARE(env->services().preferences().getBool(QStringLiteral("device_show_all_categories")),
                 std::optional<bool>(true));

        // A new run reads it back.
        PreferencesStore reopened(env->preferencesFile());
        QVERIFY(reopened.load());
        DeviceShowAllCategoriesNotifier again(reopened);
        QTRY_VERIFY(again.isOn());
    }

    void aFailedWriteKeepsTheValueInMemoryAndFails() {
        auto &lock = env->services().deviceLockAfterCheckout();
        QTRY_VERIFY(!lock.value().isLoading);
        // Returning false from the hook makes the commit fail, as a write error would.
        env->services().preferences().setBeforeCommitHook([](QSaveFile &) { return false; });
        QVERIFY_THROWS_EXCEPTION(AppError, await(lock.setLockAfterCheckout(true)));
        // The setter throws, yet memory is not rolled back: the switch stays on for this run while
        // the store still has no true value.
        QVERIFY(lock.isOn());
        QVERIFY(!env->services().preferences().getBool(QStringLiteral("device_lock_after_checkout")).value_or(false));
    }

    void anUnreadableStoreLeavesTheSwitchInErrorAndOff() {
        const QString path = env->tempPath(QStringLiteral("broken.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{not json");
        // Closing writes the buffered text to disk, so the store finds the broken content when it
        // reads the file.
        file.close();
        PreferencesStore broken(path);
        DeviceLockAfterCheckoutNotifier lock(broken);
        QTRY_VERIFY(!lock.value().isLoading);
        // Loading still comes to an end, with an error in place of a value, and isOn falls back to
        // off so that callers need no special case.
        QVERIFY(lock.value().hasError());
        QVERIFY(!lock.isOn());
    }

private:
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_payments_and_device_switches

QTEST_GUILESS_MAIN(tst_payments_and_device_switches::TestPaymentsAndDeviceSwitches)
#include "tst_payments_and_device_switches.moc"
