/*
 * Opens one QML screen in a window of its own. The constructor moves the router first, because the
 * view is created with the router's current page, then prepares the engine, creates the view and
 * places it in the window. A view that cannot be created ends the process, while a failed theme or
 * screenshot only fails the running test.
 */
#include "screen_view.h"

#include "material_theme.h"
#include "visible_items.h"
#include "shared/widgets/screen_state.h"

#include <QImage>
#include <QQmlComponent>
#include <QTest>

ScreenView::ScreenView(AppServices &services, const Setup &setup) : _router(RedirectInputs{true, setup.session}) {
    if (setup.startRouter)
        _router.start();
    if (setup.below.isEmpty()) {
        _router.go(setup.location);
    } else {
        // Going first and pushing second leaves the lower page in the history, so the screen can
        // go back to it.
        _router.go(setup.below);
        _router.push(setup.location);
    }
    _engine.addImportPath(QStringLiteral("qrc:/")); // as the app does: Qt 6.4 does not look there itself
    ScreenState::attachServices(_engine, services);
    // Has to be set before the view is created, since its loaders start incubating then.
    if (setup.partsOverFrames)
        _engine.setIncubationController(_window.incubationController());
    _window.resize(setup.size);
    QQmlComponent component(&_engine, QUrl(QStringLiteral("qrc:/Kelvarion/Pos/") + setup.view));
    if (!component.isReady())
        qFatal("%s", qPrintable(component.errorString()));
    // As an initial property, page is already set when the view's bindings are first evaluated.
    _object.reset(component.createWithInitialProperties({{"page", QVariant::fromValue(_router.currentPage())}}));
    _root = qobject_cast<QQuickItem *>(_object.get());
    if (!_root)
        qFatal("%s is no item: %s", qPrintable(setup.view), qPrintable(component.errorString()));
    if (setup.dark) {
        const QString themeError = useDarkMaterialTheme(_root);
        if (!themeError.isEmpty())
            QTest::qFail(qPrintable(QStringLiteral("dark theme: ") + themeError), __FILE__, __LINE__);
    }
    _root->setParentItem(_window.contentItem());
    _root->setSize(QSizeF(setup.size));
    _window.show();
}

ScreenView::~ScreenView() { _object.reset(); } // the view goes before its window and engine

void ScreenView::resize(QSize size) {
    _window.resize(size);
    // The root does not follow the window by itself, so both get the size.
    _root->setSize(QSizeF(size));
}

QString ScreenView::shotsDir() { return qEnvironmentVariable("KPOS_SHOTS_DIR"); }

void ScreenView::shot(const QString &name) {
    const QString folder = shotsDir();
    if (folder.isEmpty())
        return;
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!stillFrame(_window).save(file))
        QTest::qFail(qPrintable(QStringLiteral("could not save ") + file), __FILE__, __LINE__);
}
