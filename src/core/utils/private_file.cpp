#include "core/utils/private_file.h"

#include "core/utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// What anyone but the owner may do with a file.
constexpr QFileDevice::Permissions othersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

bool PrivateFile::makePrivatePath(const QString &path) {
    QStringList missing;
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return false;
        missing.prepend(QFileInfo(existing).fileName());
        existing = parent;
    }
    QDir dir(existing);
    for (const QString &name : std::as_const(missing)) {
        if (!dir.mkdir(name, ownerOnlyFolder) && !dir.exists(name))
            return false;
        if (!dir.cd(name))
            return false;
    }
    return true;
}

bool PrivateFile::restrictExisting(const QString &filePath, QString *error) {
    QFile file(filePath);
    if (!(file.permissions() & othersAccess) || file.setPermissions(ownerOnly))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool PrivateFile::write(const QString &filePath, const QByteArray &content, const QString &component,
                        const std::function<bool(QSaveFile &)> &beforeCommit) {
    makePrivatePath(QFileInfo(filePath).absolutePath());
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        Log::line(component, QStringLiteral("❌ Cannot write %1: %2").arg(filePath, file.errorString()));
        return false;
    }
    // Set on the temporary file before anything is in it; the rename keeps it, so a file made
    // readable by others since it was read is private again after the write.
    if (!file.setPermissions(ownerOnly))
        Log::line(component, QStringLiteral("⚠️ Cannot restrict access to %1").arg(filePath));
    file.write(content);
    if (beforeCommit && !beforeCommit(file)) {
        file.cancelWriting();
        file.commit();
        Log::line(component, QStringLiteral("❌ Write of %1 interrupted").arg(filePath));
        return false;
    }
    if (!file.commit()) {
        Log::line(component, QStringLiteral("❌ Cannot write %1: %2").arg(filePath, file.errorString()));
        return false;
    }
    return true;
}

QString PrivateFile::writeNew(const QString &folder, const std::function<QString(int)> &nameOf,
                              const QByteArray &content, const QString &component) {
    makePrivatePath(folder);
    const QDir dir(folder);
    // Bounded: a folder that refuses every new file would otherwise be tried for ever.
    constexpr int attempts = 1000;
    for (int n = 1; n <= attempts; ++n) {
        const QString path = dir.filePath(nameOf(n));
        QFile file(path);
        // Made with its permissions in one step, and only when no file has the name.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
            if (QFileInfo::exists(path))
                continue;
            Log::line(component, QStringLiteral("❌ Cannot write %1: %2").arg(path, file.errorString()));
            return {};
        }
        if (file.write(content) != content.size() || !file.flush()) {
            Log::line(component, QStringLiteral("❌ Cannot write %1: %2").arg(path, file.errorString()));
            file.close();
            file.remove();
            return {};
        }
        return path;
    }
    Log::line(component, QStringLiteral("❌ No free name for a new file in %1").arg(folder));
    return {};
}
