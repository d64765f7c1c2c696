/*
 * Reads a customer record and builds the texts shown for it, a name and a one-line address. Both
 * texts are put together on each call from the parts that are filled in, so no stray separators
 * appear.
 */
#include "core/models/customer.h"

#include "core/utils/json_reader.h"

#include <QStringList>

Customer Customer::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("Customer"));
    Customer c;
    c.id = r.optionalString(QStringLiteral("id"));
    // A record without a type counts as a private person. Any type other than "business" also
    // takes the person branch in displayName.
    c.type = r.optionalString(QStringLiteral("type"), QStringLiteral("private"));
    c.companyName = r.nullableString(QStringLiteral("companyName"));
    c.title = r.nullableString(QStringLiteral("title"));
    c.firstName = r.nullableString(QStringLiteral("firstName"));
    c.lastName = r.nullableString(QStringLiteral("lastName"));
    c.street = r.optionalString(QStringLiteral("street"));
    c.houseNumber = r.optionalString(QStringLiteral("houseNumber"));
    c.zip = r.optionalString(QStringLiteral("zip"));
    c.city = r.optionalString(QStringLiteral("city"));
    c.email = r.nullableString(QStringLiteral("email"));
    // Read for their types only: the list must not hold records of a shape we do not know.
    for (const char *key : {"country", "phone", "taxId", "vatId", "notes"})
        r.nullableString(QString::fromLatin1(key));
    return c;
}

QString Customer::displayName() const {
    if (type == QLatin1String("business"))
        return companyName.value_or(QStringLiteral("Firma"));
    QStringList parts;
    for (const auto &part : {title, firstName, lastName}) {
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    // Empty when the title and both names are missing.
    return parts.join(QLatin1Char(' '));
}

QString Customer::fullAddress() const {
    QStringList parts;
    // A house number without a street is left out.
    if (!street.isEmpty())
        parts.append(houseNumber.isEmpty() ? street : street + QLatin1Char(' ') + houseNumber);
    // Without a city, zip "12345" first becomes "12345 "; trimmed() removes that trailing space.
    if (!zip.isEmpty() || !city.isEmpty())
        parts.append(((zip.isEmpty() ? QString() : zip + QLatin1Char(' ')) + city).trimmed());
    return parts.join(QStringLiteral(", "));
}
