/*
 * Turns a record entry into JSON for the record's file and back, with kinds, states and reasons
 * written as names instead of numbers. Writing accepts an entry as it is, while reading is strict
 * about what the record needs to find and schedule it (key, kind, state, server and both times)
 * and throws on the rest of that group being wrong. The lenient text lookup beside it serves
 * callers that must not throw.
 */
#include "core/services/unsettled_request.h"

#include "core/utils/exception_text.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"

#include <array>
#include <utility>

namespace {

// These names stand in files already written: renaming one makes its old entries unreadable at the
// next load. A new kind needs a row here and a larger array size; without the row it is written
// with an empty name, which `fromJson` refuses.
const std::array<std::pair<UnsettledKind, const char *>, 11> kindNames{{
    {UnsettledKind::payment, "payment"},
    {UnsettledKind::splitPart, "splitPart"},
    {UnsettledKind::move, "move"},
    {UnsettledKind::cancel, "cancel"},
    {UnsettledKind::restore, "restore"},
    {UnsettledKind::changePayment, "changePayment"},
    {UnsettledKind::dayClosing, "dayClosing"},
    {UnsettledKind::shiftClosure, "shiftClosure"},
    {UnsettledKind::voucherSale, "voucherSale"},
    {UnsettledKind::expense, "expense"},
    {UnsettledKind::specialBooking, "specialBooking"},
}};

const std::array<std::pair<UnsettledRequest::State, const char *>, 3> stateNames{{
    {UnsettledRequest::State::sending, "sending"},
    {UnsettledRequest::State::unsettled, "unsettled"},
    {UnsettledRequest::State::askFirst, "askFirst"},
}};

// A reason whose name is not in this table is read as `none` and does not throw, unlike a kind or
// a state.
const std::array<std::pair<UnsettledRequest::AskReason, const char *>, 5> reasonNames{{
    {UnsettledRequest::AskReason::none, "none"},
    {UnsettledRequest::AskReason::uncheckable, "uncheckable"},
    {UnsettledRequest::AskReason::otherServer, "otherServer"},
    {UnsettledRequest::AskReason::notBooked, "notBooked"},
    {UnsettledRequest::AskReason::notLookedUp, "notLookedUp"},
}};

template <typename T, std::size_t N>
QString nameIn(const std::array<std::pair<T, const char *>, N> &names, T value) {
    for (const auto &[each, name] : names) {
        if (each == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// The reverse of `nameIn`. The comparison is exact, including case, and the caller decides whether
// an unknown name is an error or gets a default.
template <typename T, std::size_t N>
std::optional<T> valueIn(const std::array<std::pair<T, const char *>, N> &names, const QString &name) {
    for (const auto &[each, eachName] : names) {
        if (name == QLatin1String(eachName))
            return each;
    }
    return std::nullopt;
}

// Written in UTC so that a change of time zone or summer time between two runs does not move the
// instant: 14:00 at UTC+1 is stored as 13:00 with a "Z". An invalid time becomes an empty text.
QString timeText(const QDateTime &at) { return at.isValid() ? at.toUTC().toString(Qt::ISODateWithMs) : QString(); }

// Both an empty text and one that is no ISO time give an invalid QDateTime, so callers test
// `isValid()` instead of catching an error.
QDateTime timeOf(const QString &text) {
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

QString UnsettledKinds::name(UnsettledKind kind) { return nameIn(kindNames, kind); }

std::optional<UnsettledKind> UnsettledKinds::fromName(const QString &name) { return valueIn(kindNames, name); }

bool UnsettledKinds::isCorrection(UnsettledKind kind) {
    return kind == UnsettledKind::cancel || kind == UnsettledKind::restore || kind == UnsettledKind::changePayment;
}

QString UnsettledRequest::detailText(const char *name) const { return UnsettledEntries::textIn(details, name); }

bool UnsettledRequest::isKeptAside() const { return details.is_object() && details.contains("keptAside"); }

QString UnsettledEntries::textIn(const Json &object, const char *name) {
    if (!object.is_object())
        return {};
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

void UnsettledEntries::logUnreadable(const UnsettledRequest &entry, const std::exception_ptr &error) {
    Log::line(QStringLiteral("UnsettledRequests"),
              QStringLiteral("❌ Entry %1 not readable: %2").arg(entry.key, exceptionText(error)));
}

// `revision` is left out on purpose of the format: it counts writes within one run, and the record
// hands out new numbers after a load. `askingSince` is left out while it is not set, and `details`
// is written as an object even if it holds something else.
Json UnsettledRequest::toJson() const {
    Json json = Json::object();
    json["key"] = ::toJson(key);
    json["kind"] = ::toJson(UnsettledKinds::name(kind));
    json["state"] = ::toJson(nameIn(stateNames, state));
    json["askReason"] = ::toJson(nameIn(reasonNames, askReason));
    json["server"] = ::toJson(server);
    json["branch"] = ::toJson(branch);
    json["seat"] = ::toJson(seat);
    json["cartId"] = ::toJson(cartId);
    json["invoiceId"] = ::toJson(invoiceId);
    json["invoiceNumber"] = ::toJson(invoiceNumber);
    json["staffId"] = ::toJson(staffId);
    json["sentAt"] = ::toJson(timeText(sentAt));
    json["recheckAt"] = ::toJson(timeText(recheckAt));
    json["label"] = ::toJson(label);
    json["waitText"] = ::toJson(waitText);
    if (askingSince.isValid())
        json["askingSince"] = ::toJson(timeText(askingSince));
    json["details"] = details.is_object() ? details : Json::object();
    return json;
}

// The inverse of `toJson`. It throws at the first field that does not fit, and `load` catches that
// per entry, so a throw here costs one entry and not the file.
UnsettledRequest UnsettledRequest::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("UnsettledRequest"));
    UnsettledRequest entry;
    entry.key = r.requireString(QStringLiteral("key"));
    const QString kind = r.requireString(QStringLiteral("kind"));
    const std::optional<UnsettledKind> knownKind = UnsettledKinds::fromName(kind);
    // Refused instead of falling back to the default kind: as a payment, the entry would be handed
    // to a road that did not send it.
    if (!knownKind)
        throw JsonReadError(QStringLiteral("UnsettledRequest.kind: unknown kind ") + kind);
    entry.kind = *knownKind;
    const QString state = r.requireString(QStringLiteral("state"));
    const std::optional<State> knownState = valueIn(stateNames, state);
    if (!knownState)
        throw JsonReadError(QStringLiteral("UnsettledRequest.state: unknown state ") + state);
    entry.state = *knownState;
    entry.askReason = valueIn(reasonNames, r.optionalString(QStringLiteral("askReason"))).value_or(AskReason::none);
    entry.server = r.requireString(QStringLiteral("server"));
    entry.branch = r.optionalString(QStringLiteral("branch"));
    entry.seat = r.optionalString(QStringLiteral("seat"));
    entry.cartId = r.optionalString(QStringLiteral("cartId"));
    entry.invoiceId = r.optionalString(QStringLiteral("invoiceId"));
    entry.invoiceNumber = r.optionalString(QStringLiteral("invoiceNumber"));
    entry.staffId = r.optionalString(QStringLiteral("staffId"));
    entry.sentAt = timeOf(r.optionalString(QStringLiteral("sentAt")));
    entry.recheckAt = timeOf(r.optionalString(QStringLiteral("recheckAt")));
    // Both times are needed to plan the re-read: `recheckAt` sets the timers, and `sentAt` is what
    // a kind's rules count its delay from. A missing one is refused like a damaged one, as both
    // come out invalid.
    if (!entry.sentAt.isValid() || !entry.recheckAt.isValid())
        throw JsonReadError(QStringLiteral("UnsettledRequest.sentAt/recheckAt: not a time"));
    entry.label = r.optionalString(QStringLiteral("label"));
    entry.waitText = r.optionalString(QStringLiteral("waitText"));
    // Written since the questions say when; an older file has none, and the question then says
    // no time.
    entry.askingSince = timeOf(r.optionalString(QStringLiteral("askingSince")));
    // Absent details become an empty object, so later lookups by field name meet an object and not
    // null.
    const JsonValue details = r.optionalObject(QStringLiteral("details"));
    entry.details = details.is_null() ? Json::object() : Json(details.tree());
    return entry;
}
