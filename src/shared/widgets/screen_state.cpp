#include "shared/widgets/screen_state.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/routing/route_paths.h"
#include "core/services/device_switch_notifier.h"
#include "core/utils/signal_wait.h"
#include "core/routing/route_page.h"
#include "core/utils/log.h"
#include "shared/images/hero_image_provider.h"

#include <QQmlEngine>

namespace {
const char *const servicesProperty = "_kposAppServices";
} // namespace

ScreenState::ScreenState(QObject *parent) : QObject(parent) {}

void ScreenState::attachServices(QQmlEngine &engine, AppServices &services) {
    engine.setProperty(servicesProperty, QVariant::fromValue(static_cast<QObject *>(&services)));
    engine.addImageProvider(QStringLiteral("kpos"), new HeroImageProvider(services.heroImages()));
}

AppServices *ScreenState::servicesOf(const QObject *qmlObject) {
    QQmlEngine *engine = qmlEngine(qmlObject);
    if (!engine)
        return nullptr;
    return qobject_cast<AppServices *>(engine->property(servicesProperty).value<QObject *>());
}

void ScreenState::setPage(RoutePage *page) {
    if (_page == page)
        return;
    // A started state that had a page and gets another one belongs to a view that was kept.
    const bool reopening = _services && _hadPage && page;
    _page = page;
    _hadPage = _hadPage || page;
    emit pageChanged();
    if (reopening) {
        reopen();
        emit reopened();
    }
}

void ScreenState::bind(AppServices &services) {
    if (_services)
        return;
    _services = &services;
    start();
}

bool ScreenState::isShown() const {
    if (!_hadPage)
        return true; // a state made without a page (tests) lives as long as its object
    return _page && _page->isActive();
}

void ScreenState::go(const QString &location) {
    if (_page)
        _page->go(location);
}

void ScreenState::push(const QString &location) {
    if (_page)
        _page->push(location);
}

void ScreenState::popPage() {
    if (_page)
        _page->pop();
}

void ScreenState::componentComplete() {
    if (AppServices *services = servicesOf(this))
        bind(*services);
    else
        Log::line(QStringLiteral("Main"), QStringLiteral("Framework error: ") + QString::fromLatin1(metaObject()->className()) +
                                              QStringLiteral(" has no services (engine not attached)"));
}

QCoro::Task<> ScreenState::leaveAfterOrder(QString branchId) {
    QPointer<ScreenState> self(this);
    AppServices &app = services();
    DeviceLockAfterCheckoutNotifier &lock = app.deviceLockAfterCheckout();
    // The switch belongs to the services: the wait also ends when they are gone.
    QPointer<DeviceSwitchNotifier> lockAlive(&lock);
    while (lockAlive && lock.value().isLoading)
        co_await nextSignal(static_cast<DeviceSwitchNotifier *>(&lock), std::nullopt, &DeviceSwitchNotifier::changed);
    if (!self || !lockAlive)
        co_return;
    if (lock.isOn()) {
        co_await app.authState().notifier().clearStaffSelection();
        if (self && isShown())
            go(RoutePaths::selectStaff);
        co_return;
    }
    if (!isShown())
        co_return;
    // The map reads its data afresh on every visit, this one too: a read started here as well
    // was a second request whose answer was dropped.
    go(RoutePaths::map(branchId));
}
