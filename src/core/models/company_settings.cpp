#include "core/models/company_settings.h"

#include "core/utils/json_reader.h"

namespace {
Json nullableText(const std::optional<QString> &text) {
    return text ? Json(text->toStdString()) : Json(nullptr);
}
} // namespace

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
    j["companyName"] = nullableText(companyName);
    j["logoUrl"] = nullableText(logoUrl);
    j["website"] = nullableText(website);
    j["receiptFooterText"] = nullableText(receiptFooterText);
    j["posAdminPin"] = nullableText(posAdminPin);
    j["heroImageUrl"] = nullableText(heroImageUrl);
    return j;
}
