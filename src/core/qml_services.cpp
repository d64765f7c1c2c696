/*
 * Keeps the app services in a dynamic property of the QML engine; the lookup gives null for an
 * object without an engine and for an engine that was never given the services.
 */
#include "core/qml_services.h"

#include "core/app_services.h"

#include <QQmlEngine>

namespace {
const char *const servicesProperty = "_kposAppServices";
} // namespace

void QmlServices::attach(QQmlEngine &engine, AppServices &services) {
    engine.setProperty(servicesProperty, QVariant::fromValue(static_cast<QObject *>(&services)));
}

AppServices *QmlServices::of(const QObject *qmlObject) {
    QQmlEngine *engine = qmlEngine(qmlObject);
    if (!engine)
        return nullptr;
    return qobject_cast<AppServices *>(engine->property(servicesProperty).value<QObject *>());
}
