/*
 * Joins the version and build number compiled in as macros into one display text, formed at the
 * first request and reused for the rest of the run.
 */
#include "core/platform/app_version.h"

AppVersionInfo AppVersionInfo::ofThisBuild() {
    return {QStringLiteral(KPOS_VERSION), QStringLiteral(KPOS_BUILD_NUMBER)};
}

std::optional<QString> formatAppVersion(const AppVersionInfo &info) {
    if (info.version.trimmed().isEmpty())
        return std::nullopt;
    const QString build = info.buildNumber.trimmed();
    // Version "2.1" with build " 7 " gives "2.1+7"; the version itself goes in untrimmed.
    return build.isEmpty() ? info.version : info.version + QLatin1Char('+') + build;
}

std::optional<QString> posAppVersion() {
    static const std::optional<QString> text = formatAppVersion(AppVersionInfo::ofThisBuild());
    return text;
}
