/*
 * Converts the business settings from and to JSON. Only the id must be present; the other fields
 * stay unset when they are missing or null.
 */
#include "core/models/company_settings.h"

#include "core/utils/json_reader.h"

CompanySettings CompanySettings::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("CompanySettings"));
    CompanySettings s;
    s.id = r.requireString(QStringLiteral("id"));
    s.companyName = r.nullableString(QStringLiteral("companyName"));
    s.logoUrl = r.nullableString(QStringLiteral("logoUrl"));
    s.website = r.nullableString(QStringLiteral("website"));
    s.receiptFooterText = r.nullableString(QStringLiteral("receiptFooterText"));
    s.posAdminPin = r.nullableString(QStringLiteral("posAdminPin"));
    s.heroImageUrl = r.nullableString(QStringLiteral("heroImageUrl"));
    return s;
}

Json CompanySettings::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    // The leading :: is needed: inside this class plain toJson means the member function, which
    // takes no argument and hides the free one for optional strings.
    j["companyName"] = ::toJson(companyName);
    j["logoUrl"] = ::toJson(logoUrl);
    j["website"] = ::toJson(website);
    j["receiptFooterText"] = ::toJson(receiptFooterText);
    j["posAdminPin"] = ::toJson(posAdminPin);
    j["heroImageUrl"] = ::toJson(heroImageUrl);
    return j;
}
