#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

// A customer record of the business (a private person or a business).
struct Customer {
    QString id;
    QString type = QStringLiteral("private");
    std::optional<QString> companyName;
    std::optional<QString> title;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    QString street;
    QString houseNumber;
    QString zip;
    QString city;
    std::optional<QString> email;

    static Customer fromJson(JsonValue json);

    // Businesses by company name ("Firma" without one); persons by title, first and last name.
    QString displayName() const;
    // "Street 12, 12345 City", leaving out what is empty.
    QString fullAddress() const;
};
