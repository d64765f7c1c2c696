/*
 * Looks up the name for the process's real user id in the system's user database.
 */
#include "core/platform/process_user.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

QString processUserName() {
#ifdef Q_OS_UNIX
    passwd entry{};
    passwd *found = nullptr;
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() may return -1 for "no fixed limit"; 16384 bytes are used then.
    std::vector<char> buffer(suggested > 0 ? std::size_t(suggested) : std::size_t(16384));
    // An unknown id is no error for getpwuid_r(): it returns 0 and leaves `found` null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    // pw_name points into `buffer`, so the name is copied out before that goes.
    return QString::fromLocal8Bit(found->pw_name);
#else
    return {};
#endif
}
