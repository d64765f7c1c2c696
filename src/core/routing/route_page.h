#pragma once

#include "core/routing/route_table.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class AppRouter;

// One page on a router's stack: the route it shows and the arguments its screen gets. Screens
// navigate through their page; once the page has left the stack (or its router was replaced),
// those calls are dropped, so a follow-up that arrives late cannot move the user.
class RoutePage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(QString pageKey READ pageKey CONSTANT)
    Q_PROPERTY(QString screenUrl READ screenUrl CONSTANT)
    Q_PROPERTY(QVariantMap arguments READ arguments CONSTANT)
    Q_PROPERTY(QString errorText READ errorText CONSTANT)
    Q_PROPERTY(bool isActive READ isActive NOTIFY activeChanged)
public:
    RoutePage(RouteMatch match, AppRouter *router);
    // The error page of a navigation that found no route.
    static RoutePage *errorPage(const QString &location, const QString &errorText, AppRouter *router);

    QString name() const { return _match.name; }
    QString path() const { return _match.path; }
    QString location() const { return _match.location; }
    QString pageKey() const { return _match.pageKey; }
    QString screenUrl() const { return _match.screenUrl; }
    QVariantMap arguments() const { return _match.arguments; }
    QVariant argument(const QString &name) const { return _match.arguments.value(name); }
    QString errorText() const { return _errorText; }

    // On the stack of the router that is in use.
    bool isActive() const;
    // A page lies below this one, so pop() would return to it (else pop() does nothing).
    Q_INVOKABLE bool canPop() const;

    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void push(const QString &location);
    Q_INVOKABLE void pop();

signals:
    void activeChanged();

private:
    friend class AppRouter;
    void deactivate();

    RouteMatch _match;
    QString _errorText;
    QPointer<AppRouter> _router;
    bool _onStack = true;
};
