#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <stdexcept>

// A module could not be loaded (its file is missing, or a library it needs is): the German text
// names the module and the reason.
class PlatformModuleMissing : public std::runtime_error {
public:
    explicit PlatformModuleMissing(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Finds a module ("kelvarion_sound" is the file libkelvarion_sound.so) in its folders, in order,
// and loads it once; later loads of the same module return the same root object. Modules are
// never unloaded: the pieces they made may live until the process ends.
class PlatformModuleLoader {
public:
    explicit PlatformModuleLoader(QStringList folders = defaultFolders());

    // Beside the core library first (the build tree, where the app, the tests and the demo all
    // run from), then beside the executable.
    static QStringList defaultFolders();

    // The module's root object as `Interface`; throws PlatformModuleMissing.
    template <typename Interface> Interface &load(const QString &module) {
        auto *piece = qobject_cast<Interface *>(rootObject(module));
        if (!piece)
            throw PlatformModuleMissing(wrongModuleText(module));
        return *piece;
    }

    const QStringList &folders() const { return _folders; }

private:
    QObject *rootObject(const QString &module) const;
    static QString wrongModuleText(const QString &module);

    QStringList _folders;
};
