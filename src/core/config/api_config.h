#pragma once

#include <QString>
#include <optional>

// The configured server address and the base address of every backend request. One instance,
// owned by AppServices; every client reads baseUrl() when a request starts, so a change of
// server reaches the very next request.
class ApiConfig {
public:
    ApiConfig(QString developmentServerUrl, QString apiToken)
        : _developmentServerUrl(std::move(developmentServerUrl)), _apiToken(std::move(apiToken)) {}

    // Null until start-up has read the stored address.
    std::optional<QString> customServerUrl;

    // The configured address unchanged (no trimming, no validation) unless it is null, empty or
    // "__DEV_MODE__"; then the development server address.
    QString baseUrl() const;

    QString developmentServerUrl() const { return _developmentServerUrl; }
    QString apiToken() const { return _apiToken; }

private:
    QString _developmentServerUrl;
    QString _apiToken;
};
