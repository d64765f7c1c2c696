#pragma once

#include "core/routing/redirect_rules.h"
#include "core/routing/route_page.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// One router: the page stack of the application view and the navigation verbs. Its redirect
// inputs are fixed when it is made; a change of session or of the configured flag replaces the
// whole router (AppRouterProvider), so no page of the old stack survives.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AppRouterProvider")
    Q_PROPERTY(QString currentLocation READ currentLocation NOTIFY stackChanged)
    Q_PROPERTY(RoutePage *currentPage READ currentPage NOTIFY stackChanged)
    Q_PROPERTY(QList<QObject *> pages READ pageObjects NOTIFY stackChanged)
public:
    static inline const QString initialLocation = QStringLiteral("/server-setup");
    static constexpr int redirectLimit = 5;

    explicit AppRouter(RedirectInputs inputs, QObject *parent = nullptr);
    ~AppRouter() override;

    // Resolves the initial location.
    void start();

    // Replaces the page stack with the page of the location (a page with the same key and
    // location stays as it is, with its screen's state).
    Q_INVOKABLE void go(const QString &location);
    // Lays the location's page over the current one.
    Q_INVOKABLE void push(const QString &location);
    // Removes the top page; the last page stays.
    Q_INVOKABLE void pop();
    // Pops `page` only while it is the top page (a screen closing itself).
    void popPage(RoutePage *page);

    QString currentLocation() const;
    RoutePage *currentPage() const { return _stack.isEmpty() ? nullptr : _stack.last(); }
    QList<RoutePage *> pages() const { return _stack; }
    QList<QObject *> pageObjects() const { return {_stack.begin(), _stack.end()}; }
    const RedirectInputs &inputs() const { return _inputs; }

    bool isInUse() const { return _inUse; }
    // Called when a newer router takes over: every page becomes inactive.
    void retire();

signals:
    void stackChanged();

private:
    RoutePage *resolve(const QString &location);
    void dropPages(const QList<RoutePage *> &pages);

    RedirectInputs _inputs;
    QList<RoutePage *> _stack;
    bool _inUse = true;
    int _pushCount = 0;
};
