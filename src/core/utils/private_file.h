#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>

class QSaveFile;

// Files of the till that hold what nobody else on the machine may read or change (the session
// token in the preferences, the requests whose outcome is still open): written whole and
// atomically, readable and writable by the owner only, in folders made for the owner only.
namespace PrivateFile {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates the missing folders of `path` readable by the owner only. Folders that already exist
// are left as they are; they need not be ours.
bool makePrivatePath(const QString &path);

// Makes an existing file readable by its owner only, when others may reach it; false when that
// failed (`error` says why).
bool restrictExisting(const QString &filePath, QString *error = nullptr);

// Replaces `filePath` with `content` atomically: an interrupted write leaves the previous file as
// it was. `beforeCommit` (tests) runs after the content is written and before it replaces the old
// file; returning false interrupts the write. `component` names the writer in the console.
bool write(const QString &filePath, const QByteArray &content, const QString &component,
           const std::function<bool(QSaveFile &)> &beforeCommit = {});

// Writes `content` to a new file in `folder`, readable and writable by its owner only, never over
// a file already there: the first of the names `nameOf(1)`, `nameOf(2)`, ... that no file has. The
// file's path; empty when none could be written (a half-written one is removed).
QString writeNew(const QString &folder, const std::function<QString(int)> &nameOf, const QByteArray &content,
                 const QString &component);

} // namespace PrivateFile
