/*
 * Holds one matched route and lets its screen navigate only while the page is active. That takes a
 * page still on the stack and a router that still exists and is in use. Each navigation call
 * checks this first and then hands over to the router; a deactivated page never becomes active
 * again.
 */
#include "core/routing/route_page.h"

#include "core/routing/app_router.h"
#include "core/utils/log.h"

RoutePage::RoutePage(RouteMatch match, AppRouter *router)
    : QObject(router), _match(std::move(match)), _router(router) {}

RoutePage *RoutePage::errorPage(const QString &location, const QString &errorText, AppRouter *router) {
    RouteMatch match;
    match.name = QStringLiteral("error");
    match.path = location;
    match.location = location;
    // Two failed navigations to one location get the same key, so AppRouter::go() keeps the error
    // page already on the stack.
    match.pageKey = QStringLiteral("error:") + location;
    match.screenUrl = QStringLiteral("qrc:/Kelvarion/Pos/app/RouteErrorPage.qml");
    match.arguments = {{QStringLiteral("error"), errorText}};
    auto *page = new RoutePage(std::move(match), router);
    page->_errorText = errorText;
    return page;
}

bool RoutePage::isActive() const { return _onStack && _router && _router->isInUse(); }

bool RoutePage::canPop() const {
    return isActive() && _router->currentPage() == this && _router->pages().size() > 1;
}

void RoutePage::deactivate() {
    if (!_onStack)
        return;
    _onStack = false;
    emit activeChanged();
}

void RoutePage::go(const QString &location) {
    if (!isActive()) {
        Log::line(QStringLiteral("Router"), QStringLiteral("Navigation of a page no longer shown dropped: ") + location);
        return;
    }
    _router->go(location);
}

void RoutePage::push(const QString &location) {
    if (!isActive()) {
        Log::line(QStringLiteral("Router"), QStringLiteral("Navigation of a page no longer shown dropped: ") + location);
        return;
    }
    _router->push(location);
}

void RoutePage::pop() {
    if (!isActive())
        return;
    // Uses popPage() because a page covered by another is still active, yet must not remove the
    // page above it.
    _router->popPage(this);
}
