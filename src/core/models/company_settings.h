#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

// Settings of the whole business: name, logo, web address, receipt footer, the admin PIN and the
// header image of the entry screens. The PIN is compared in C++ only and never shown or logged.
struct CompanySettings {
    QString id;
    std::optional<QString> companyName;
    std::optional<QString> logoUrl;
    std::optional<QString> website;
    std::optional<QString> receiptFooterText;
    std::optional<QString> posAdminPin;
    std::optional<QString> heroImageUrl;

    static CompanySettings fromJson(JsonValue json);
    Json toJson() const;
};
