/*
 * Evaluates a QML assignment in the object's own context, where the name Material must be
 * resolvable.
 */
#include "material_theme.h"

#include <QQmlContext>
#include <QQmlExpression>

QString useDarkMaterialTheme(QObject *object) {
    QQmlExpression expression(qmlContext(object), object, QStringLiteral("Material.theme = Material.Dark"));
    expression.evaluate();
    return expression.hasError() ? expression.error().toString() : QString();
}
