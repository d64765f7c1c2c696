#pragma once

// The settings screen as the router shows it: "/settings" pushed over the table map of "mitte",
// in a 1280 × 800 window, for the view tests of its tabs.
#include "core/app_services.h"
#include "core/routing/app_router.h"
#include "material_theme.h"
#include "shared/widgets/screen_state.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

// Fills a test's screen record (members router, engine, window, object and root) with the shown
// screen; the record keeps its own member order, so its services outlive the view.
template <class Screen>
void showSettingsScreen(Screen &screen, AppServices &services, bool dark) {
    screen.router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
    screen.router->go("/map/mitte");
    screen.router->push("/settings");
    screen.engine = std::make_unique<QQmlEngine>();
    screen.engine->addImportPath(QStringLiteral("qrc:/"));
    ScreenState::attachServices(*screen.engine, services);
    screen.window = std::make_unique<QQuickWindow>();
    screen.window->resize(1280, 800);
    QQmlComponent component(screen.engine.get(), QUrl("qrc:/Kelvarion/Pos/features/settings/UnifiedSettingsScreen.qml"));
    if (!component.isReady())
        qFatal("%s", qPrintable(component.errorString()));
    screen.object.reset(component.createWithInitialProperties({{"page", QVariant::fromValue(screen.router->currentPage())}}));
    screen.root = qobject_cast<QQuickItem *>(screen.object.get());
    if (dark)
        useDarkMaterialTheme(screen.root);
    screen.root->setParentItem(screen.window->contentItem());
    screen.root->setSize(QSizeF(1280, 800));
    screen.window->show();
}
