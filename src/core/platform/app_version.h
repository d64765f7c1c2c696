#pragma once

#include <QString>
#include <optional>

// The application's version and build number as the platform reports them. On this build both
// come from the build system: the project's version and the configured build number.
struct AppVersionInfo {
    QString version;
    QString buildNumber;

    static AppVersionInfo ofThisBuild();
};

// The version as staff see it: "<version>+<build>", or the version alone when the build number
// is blank. None when no version is known.
std::optional<QString> formatAppVersion(const AppVersionInfo &info);

// The text above, worked out once per run.
std::optional<QString> posAppVersion();
