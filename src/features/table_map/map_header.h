#pragma once

#include "core/providers/current_staff_provider.h"

#include <QString>

// The texts of the table map's header avatar: the current staff member's initials and full name;
// "U" and "User" without one, "..." and "Laden..." while loading, "?" and "Fehler" on error.
struct AvatarTexts {
    QString initials;
    QString name;
    bool operator==(const AvatarTexts &) const = default;
};
AvatarTexts avatarTexts(const AsyncValue<CurrentStaff> &staff);

// Where the company logo comes from: always this path of our backend, whatever the settings'
// logoUrl says (that only decides whether a logo shows).
QString companyLogoAddress(const QString &baseUrl);
