#pragma once

#include <QString>

// Preference keys of the session.
namespace SessionKeys {
inline const QString authToken = QStringLiteral("auth_token");
inline const QString userData = QStringLiteral("user_data");
inline const QString selectedBranch = QStringLiteral("selected_branch");
inline const QString selectedStaff = QStringLiteral("selected_staff");
} // namespace SessionKeys
