/*
 * Picks the avatar's texts from the staff value's state and builds the logo address.
 */
#include "features/table_map/map_header.h"

AvatarTexts avatarTexts(const AsyncValue<CurrentStaff> &staff) {
    // An error wins over data, and data over loading, so a reload that still holds data keeps
    // showing the name.
    if (staff.hasError())
        return {QStringLiteral("?"), QStringLiteral("Fehler")};
    if (staff.hasData()) {
        if (const CurrentStaff &member = *staff.data)
            return {member->initials(), member->fullName()};
        return {QStringLiteral("U"), QStringLiteral("User")};
    }
    if (staff.isLoading)
        return {QStringLiteral("..."), QStringLiteral("Laden...")};
    return {QStringLiteral("U"), QStringLiteral("User")};
}

QString companyLogoAddress(const QString &baseUrl) { return baseUrl + QStringLiteral("/api/pos/company-logo"); }
