#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class AppServices;
class QQmlEngine;
#include "core/routing/route_page.h"
#include "core/utils/task_tracker.h"

// The C++ side of one screen, declared inside the screen's QML view. It finds the app's services
// through the view's engine once the view is complete, and navigates through the screen's page,
// so a follow-up that arrives after the screen has left the stack moves nobody. Tests make one
// directly and bind it to their services.
class ScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(RoutePage *page READ page WRITE setPage NOTIFY pageChanged)
public:
    explicit ScreenState(QObject *parent = nullptr);

    // Where QML views find the services: the start-up attaches them to the engine.
    static void attachServices(QQmlEngine &engine, AppServices &services);
    static AppServices *servicesOf(const QObject *qmlObject);

    RoutePage *page() const { return _page; }
    void setPage(RoutePage *page);

    // Binds the state to its services and starts it (once).
    void bind(AppServices &services);
    bool isBound() const { return _services != nullptr; }

    // Still shown: the object lives and its page (when it has one) is on the stack in use.
    bool isShown() const;

    // Every task the screen started (`runTask`) has ended. A test presses an invokable as QML
    // does and then awaits this; it rethrows the first exception such a task let escape.
    QCoro::Task<> settled() { return _tasks.settled(); }
    bool isSettled() const { return _tasks.isSettled(); }

signals:
    void pageChanged();
    // A kept view was handed a new page after its former one had left: the screen starts over as
    // a freshly built one would (`reopen`), and its view resets what it holds itself.
    void reopened();

protected:
    AppServices &services() const { return *_services; }
    // Runs once, when the services are known.
    virtual void start() {}
    // Runs when a kept view is shown again on a new page (the root view keeps the table map's
    // view instead of building it anew): the state starts over as `start` began it.
    virtual void reopen() {}
    // Navigation through the page; dropped when the screen is no longer shown.
    void go(const QString &location);
    void push(const QString &location);
    void popPage();
    // The way out after an order is sent or paid: to staff selection on devices that lock after
    // each order (the staff choice cleared first), else to the branch's table map, reloaded.
    QCoro::Task<> leaveAfterOrder(QString branchId);
    // Starts one of the screen's own tasks: it runs on by itself (failures logged under
    // `component`) and counts until it ends.
    void runTask(QCoro::Task<> task, const QString &component) { _tasks.run(std::move(task), component); }

    void classBegin() override {}
    void componentComplete() override;

private:
    AppServices *_services = nullptr;
    QPointer<RoutePage> _page;
    bool _hadPage = false;
    TaskTracker _tasks;
};
