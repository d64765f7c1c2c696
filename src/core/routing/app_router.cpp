/*
 * Turns a location into a page by matching it against the route table and following redirects,
 * then puts that page on the stack. The navigation verbs announce stackChanged() once the stack
 * has its new content. Pages taken off are deactivated at once and deleted on a later turn of the
 * event loop. Retiring is final: from then on the verbs do nothing.
 */
#include "core/routing/app_router.h"

#include "core/utils/log.h"

#include <QStringList>

AppRouter::AppRouter(RedirectInputs inputs, QObject *parent) : QObject(parent), _inputs(std::move(inputs)) {}

AppRouter::~AppRouter() = default;

void AppRouter::start() { go(initialLocation); }

RoutePage *AppRouter::resolve(const QString &requested) {
    QString location = requested;
    QStringList chain{location};
    for (int redirects = 0;; ) {
        std::optional<RouteMatch> match = RouteTable::match(location);
        if (!match) {
            const QString error = QStringLiteral("no routes for location: ") + location;
            Log::line(QStringLiteral("Router"), QStringLiteral("Navigation error: ") + error);
            return RoutePage::errorPage(location, error, this);
        }
        const RedirectDecision decision = decideRedirect(_inputs, match->path);
        Log::raw(decision.checkLine);
        if (!decision.reasonLine.isEmpty())
            Log::raw(decision.reasonLine);
        if (!decision.redirectTo)
            return new RoutePage(std::move(*match), this);
        location = *decision.redirectTo;
        chain.append(location);
        // Counted before the test: with a limit of 5, five redirects are followed and a sixth ends
        // in the error page, its text then listing seven locations.
        if (++redirects > redirectLimit) {
            const QString error = QStringLiteral("too many redirects ") + chain.join(QStringLiteral(" => "));
            Log::line(QStringLiteral("Router"), QStringLiteral("Navigation error: ") + error);
            return RoutePage::errorPage(location, error, this);
        }
    }
}

void AppRouter::go(const QString &location) {
    if (!_inUse)
        return;
    RoutePage *page = resolve(location);
    for (RoutePage *existing : std::as_const(_stack)) {
        if (existing->pageKey() == page->pageKey() && existing->location() == page->location()) {
            delete page; // never shown: nothing refers to it yet
            page = existing;
            break;
        }
    }
    QList<RoutePage *> dropped = _stack;
    // A page kept from the old stack must not be dropped with the others; for a newly made page
    // this changes nothing.
    dropped.removeAll(page);
    // The stack is replaced before the drop because deactivate() emits activeChanged(), and its
    // listeners should already find the new stack.
    _stack = {page};
    dropPages(dropped);
    emit stackChanged();
}

void AppRouter::push(const QString &location) {
    if (!_inUse)
        return;
    RoutePage *page = resolve(location);
    for (RoutePage *existing : std::as_const(_stack)) {
        // With "k" on the stack, the next two pushes of key "k" become "k#1" and "k#2". The
        // counter is never reset, so a suffix does not come back after a pop.
        if (existing->pageKey() == page->pageKey()) {
            // Two pages of one stack never share a key.
            page->_match.pageKey += QStringLiteral("#") + QString::number(++_pushCount);
            break;
        }
    }
    _stack.append(page);
    emit stackChanged();
}

void AppRouter::pop() {
    if (!_inUse)
        return;
    if (_stack.size() <= 1) {
        Log::line(QStringLiteral("Router"), QStringLiteral("Nothing to pop"));
        return;
    }
    RoutePage *top = _stack.takeLast();
    dropPages({top});
    emit stackChanged();
}

void AppRouter::popPage(RoutePage *page) {
    if (currentPage() == page)
        pop();
}

QString AppRouter::currentLocation() const {
    return _stack.isEmpty() ? QString() : _stack.last()->location();
}

void AppRouter::dropPages(const QList<RoutePage *> &pages) {
    for (RoutePage *page : pages) {
        page->deactivate();
        // The view may still be animating it out: delete on the next turn, not now.
        page->deleteLater();
    }
}

void AppRouter::retire() {
    if (!_inUse)
        return;
    // Cleared before the pages are deactivated, so a listener that tries to navigate in response
    // is ignored. The pages stay on the stack and, as children of this router, are deleted with
    // it.
    _inUse = false;
    for (RoutePage *page : std::as_const(_stack))
        page->deactivate();
}
