/*
 * Locates a module's library file and hands out the root object of the plugin in it. The
 * constructor fixes the list of folders, and rootObject() walks it in order, building the
 * platform's file name once and taking the first folder that holds such a file. Every way to fail
 * ends in PlatformModuleMissing with a German text, so callers have one exception to catch and
 * never see a null object.
 */
#include "core/platform/platform_module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {

// The folder of the library this code is linked into.
QString coreLibraryFolder() {
#ifdef Q_OS_UNIX
    Dl_info info{};
    // Asks the dynamic linker which file holds this very function; an empty result makes
    // defaultFolders() leave the entry out.
    if (dladdr(reinterpret_cast<void *>(&coreLibraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#else
    return {};
#endif
}

QString moduleFileName(const QString &module) {
#ifdef Q_OS_WIN
    return module + QStringLiteral(".dll");
#else
    return QStringLiteral("lib") + module + QStringLiteral(".so");
#endif
}

} // namespace

PlatformModuleLoader::PlatformModuleLoader(QStringList folders) : _folders(std::move(folders)) {}

QStringList PlatformModuleLoader::defaultFolders() {
    QStringList folders;
    if (const QString core = coreLibraryFolder(); !core.isEmpty())
        folders.append(core);
    if (QCoreApplication::instance()) {
        const QString executable = QCoreApplication::applicationDirPath();
        // Both folders can be the same, and a duplicate would be searched twice and named twice in
        // the error text.
        if (!folders.contains(executable))
            folders.append(executable);
    }
    return folders;
}

QObject *PlatformModuleLoader::rootObject(const QString &module) const {
    const QString fileName = moduleFileName(module);
    for (const QString &folder : _folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (!QFileInfo::exists(path))
            continue;
        QPluginLoader loader(path);
        // What a module made may outlive every loader (a player the services hold to the end).
        loader.setLoadHints(QLibrary::PreventUnloadHint);
        // The first file found decides: if it exists but does not load, the search ends with that
        // error and later folders are not tried.
        if (QObject *root = loader.instance())
            return root;
        throw PlatformModuleMissing(QStringLiteral("Zusatzmodul %1 konnte nicht geladen werden (%2)")
                                        .arg(fileName, loader.errorString()));
    }
    if (_folders.isEmpty())
        throw PlatformModuleMissing(QStringLiteral("Zusatzmodul %1 nicht gefunden").arg(fileName));
    throw PlatformModuleMissing(QStringLiteral("Zusatzmodul %1 nicht gefunden in %2")
                                    .arg(fileName, _folders.join(QStringLiteral(", "))));
}

// Used by load() when the plugin did load but its root object does not implement the requested
// interface, for example because the interface id differs.
QString PlatformModuleLoader::wrongModuleText(const QString &module) {
    return QStringLiteral("Zusatzmodul %1 passt nicht zu dieser Version der Kasse").arg(moduleFileName(module));
}
