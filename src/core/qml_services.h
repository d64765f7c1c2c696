#pragma once

class AppServices;
class QObject;
class QQmlEngine;

// How screen state objects declared in QML find the app's services: start-up attaches them to
// the engine, and a state asks the engine of its view once the view is complete.
namespace QmlServices {
void attach(QQmlEngine &engine, AppServices &services);
AppServices *of(const QObject *qmlObject);
} // namespace QmlServices
