#include "shared/cart/table_move_check.h"

#include "core/app_services.h"
#include "core/dialogs/dialog_service.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/outcome_unknown_message.h"
#include "core/error/settling_message.h"
#include "core/error/snack_text.h"
#include "core/models/table_label.h"
#include "core/network/api_client.h"
#include "core/network/request_failure.h"
#include "core/providers/map_data_provider.h"
#include "core/services/cart_service.h"
#include "core/services/unsettled_moves.h"
#include "core/services/unsettled_payments.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/ids.h"
#include "core/utils/job_runner.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"
#include "shared/widgets/confirm_dialog_state.h"

#include <QPointer>

namespace {

const QString tableMoveCheckComponent = QStringLiteral("Transfer");

void tableMoveCheckLog(const QString &message) { Log::line(tableMoveCheckComponent, message); }

// What the road keeps of a move in its record entry's details, to read it again and to say what
// came of it, also after a restart.
struct TableMoveDetails {
    QString branchId;
    QString sourceSeatId;
    QString sourceName;
    QString targetSeatId;
    QString targetName;
    std::optional<QString> cartId;
    std::optional<QString> updatedAt;
    QList<CartItem> lines;
    std::optional<Cart> targetBefore; // none: the target seat had no cart before the send

    QString source() const { return tableLabel(sourceName); }
    QString target() const { return tableLabel(targetName); }

    Json toJson() const {
        Json cart = Json::object();
        cart["id"] = ::toJson(cartId);
        cart["updatedAt"] = ::toJson(updatedAt);
        Json items = Json::array();
        for (const CartItem &line : lines)
            items.push_back(line.toJson());
        cart["items"] = std::move(items);
        Json out = Json::object();
        out["branchId"] = ::toJson(branchId);
        out["sourceSeat"] = ::toJson(sourceSeatId);
        out["sourceName"] = ::toJson(sourceName);
        // The record holds the target seat by this key too.
        out["targetSeat"] = ::toJson(targetSeatId);
        out["targetName"] = ::toJson(targetName);
        out["sourceCart"] = std::move(cart);
        out["targetCart"] = targetBefore ? targetBefore->toJson() : Json(nullptr);
        return out;
    }

    // Throws JsonReadError on details this road did not write: the record's check when it is read.
    static TableMoveDetails of(const UnsettledRequest &entry) {
        const JsonReader reader(entry.details, QStringLiteral("MoveDetails"));
        TableMoveDetails details;
        details.branchId = reader.requireString(QStringLiteral("branchId"));
        details.sourceSeatId = reader.requireString(QStringLiteral("sourceSeat"));
        details.sourceName = reader.requireString(QStringLiteral("sourceName"));
        details.targetSeatId = reader.requireString(QStringLiteral("targetSeat"));
        details.targetName = reader.requireString(QStringLiteral("targetName"));
        const JsonReader cart(reader.requireObject(QStringLiteral("sourceCart")),
                              QStringLiteral("MoveDetails.sourceCart"));
        details.cartId = cart.nullableString(QStringLiteral("id"));
        details.updatedAt = cart.nullableString(QStringLiteral("updatedAt"));
        for (JsonValue line : cart.requireArray(QStringLiteral("items")))
            details.lines.append(CartItem::fromJson(line));
        if (const JsonValue before = reader.optionalObject(QStringLiteral("targetCart")); !before.is_null())
            details.targetBefore = Cart::fromJson(before);
        return details;
    }
    // The same, never throwing: what the road reads an entry with.
    static std::optional<TableMoveDetails> read(const UnsettledRequest &entry) {
        return UnsettledEntries::readOrNothing(entry, &TableMoveDetails::of);
    }
};

QString tableMoveLabel(const TableMoveDetails &move) {
    return QStringLiteral("Umbuchen von %1 zu %2").arg(move.source(), move.target());
}

QString tableMoveSendingText(const TableMoveDetails &move) {
    return tableMoveLabel(move) + QStringLiteral(" läuft – bitte warten");
}

QString tableMoveCheckingText(const TableMoveDetails &move, const QDateTime &until) {
    return tableMoveLabel(move) +
           QStringLiteral(" wird noch geprüft – bitte bis %1 Uhr warten").arg(RecheckTimers::clockText(until));
}

// The messages of one move share its record entry's key as their topic, with the record's own
// (unchecked at its bound, a change of server): each word takes the place of the one before,
// shown or waiting.
void tableMoveTell(AppServices &app, const QString &key, const TableMoveDetails &move, const QString &text,
                   const QColor &colour, const QString &icon) {
    showSettlingMessage(app.messages(), key, text, colour, icon, move.source());
}

// The outcome a read found, said once: the entry leaves the record first (so that a restart
// would not say it again differently), then both tables are read again and staff are told where
// the cart is. Nothing is said when the entry ended meanwhile (settled by another read, or ended
// at a change of server) or when it is not the move that was read. False when the record could
// not be written: the read is then made again.
bool tableMoveSettle(AppServices &app, const UnsettledRequest &entry, const TableMoveDetails &move,
                     TableMoveCheck::Found found) {
    UnsettledRequests &record = app.unsettledRequests();
    const std::optional<UnsettledRequest> now = record.find(entry.key);
    if (!now || !now->holds() || now->sentAt != entry.sentAt)
        return true;
    if (!record.settle(entry.key)) {
        tableMoveCheckLog(QStringLiteral("❌ The outcome of %1 could not be written: read again").arg(entry.key));
        return false;
    }
    app.mapDataProvider().invalidate(move.branchId);
    switch (found) {
    case TableMoveCheck::Found::moved:
        tableMoveCheckLog(QStringLiteral("Checked: the cart of %1 was moved to %2").arg(move.source(), move.target()));
        tableMoveTell(app, entry.key, move,
                      QStringLiteral("Geprüft: Der Warenkorb wurde zu %1 umgebucht. %2 ist jetzt frei.")
                          .arg(move.target(), move.source()),
                      successGreen, QStringLiteral("check_circle"));
        break;
    case TableMoveCheck::Found::atSource:
        tableMoveCheckLog(QStringLiteral("Checked: the cart is still at %1").arg(move.source()));
        tableMoveTell(app, entry.key, move,
                      QStringLiteral("Geprüft: Der Warenkorb wurde nicht umgebucht, er ist weiter an %1. "
                                     "Er kann jetzt erneut umgebucht werden.")
                          .arg(move.source()),
                      ErrorColors::orange, QStringLiteral("info"));
        break;
    case TableMoveCheck::Found::neither:
        tableMoveCheckLog(
            QStringLiteral("Checked: the cart left %1 but did not reach %2").arg(move.source(), move.target()));
        tableMoveTell(app, entry.key, move,
                      QStringLiteral("Der Warenkorb ist nicht mehr an %1 und nicht an %2 angekommen – bezahlt oder "
                                     "geleert? Bitte prüfen.")
                          .arg(move.source(), move.target()),
                      ErrorColors::red, QStringLiteral("warning_amber"));
        break;
    }
    return true;
}

// Reads both seats, the source first: a move landing between the two reads then shows as made,
// never as a cart that reached neither table. Before the re-read time (`last` false) only a move
// found made is settled; at it every finding is (the request can no longer land).
QCoro::Task<UnsettledRequests::Reread> tableMoveRead(QPointer<AppServices> services, UnsettledRequest entry,
                                                     bool last) {
    const std::optional<TableMoveDetails> details = TableMoveDetails::read(entry);
    if (!services || !details)
        co_return UnsettledRequests::Reread::readAgain; // unreadable: it ends unchecked at its bound
    const TableMoveDetails move = *details;
    QCoro::Task<std::optional<Cart>> readingSource = services->cartService().getCart(move.sourceSeatId);
    const std::optional<Cart> sourceNow = co_await std::move(readingSource);
    if (!services)
        co_return UnsettledRequests::Reread::readAgain;
    QCoro::Task<std::optional<Cart>> readingTarget = services->cartService().getCart(move.targetSeatId);
    const std::optional<Cart> targetNow = co_await std::move(readingTarget);
    if (!services)
        co_return UnsettledRequests::Reread::readAgain;
    const TableMoveCheck::Found found =
        TableMoveCheck::whereIsTheCart(move.cartId, sourceNow, move.targetBefore, targetNow);
    if (found != TableMoveCheck::Found::moved && !last)
        co_return UnsettledRequests::Reread::readAgain;
    const bool settled = tableMoveSettle(*services, entry, move, found);
    co_return settled ? UnsettledRequests::Reread::settled : UnsettledRequests::Reread::readAgain;
}

// The road's re-read of a move at its time, made from the entry alone (also after a restart).
UnsettledRequests::Recheck tableMoveReread(AppServices &app, const UnsettledRequest &entry) {
    return [services = QPointer<AppServices>(&app), entry]() -> QCoro::Task<UnsettledRequests::Reread> {
        return tableMoveRead(services, entry, true);
    };
}

// A read at once, beside the timed one: the move may have landed already (its reply lost on the
// way back), and then the seats need not wait. A failed read changes nothing.
void tableMoveLookNow(AppServices &app, const UnsettledRequest &entry) {
    app.jobs().run(tableMoveCheckComponent, [services = QPointer<AppServices>(&app), entry]() -> QCoro::Task<> {
        try {
            QCoro::Task<UnsettledRequests::Reread> reading = tableMoveRead(services, entry, false);
            co_await std::move(reading);
        } catch (...) {
            tableMoveCheckLog(QStringLiteral("❌ Could not read the seats of %1: ").arg(entry.key) +
                              exceptionText(std::current_exception()));
        }
    });
}

// The entry's wait once no reply is coming any more: the seats are checked until the re-read time.
void tableMoveWaitForCheck(UnsettledRequests &record, UnsettledRequest &entry, const TableMoveDetails &move) {
    entry.state = UnsettledRequest::State::unsettled;
    entry.waitText = tableMoveCheckingText(move, entry.recheckAt);
    // Not written, it still holds as sent, with the shorter wait text.
    if (!record.write(entry))
        tableMoveCheckLog(QStringLiteral("❌ Could not write %1 as unsettled").arg(entry.key));
}

std::optional<int> tableMoveStatus(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const RequestFailure &failure) {
        return failure.kind() == RequestFailureKind::BadResponse ? failure.statusCode() : std::nullopt;
    } catch (const ServiceError &failure) {
        return failure.replyStatus();
    } catch (...) {
    }
    return std::nullopt;
}

// A move's re-read finds it made or not and settles it either way: it asks first only when it could
// not be read.
QString tableMoveAskFirstText(const UnsettledRequest &entry) {
    QString why = QStringLiteral("die Kasse konnte es nicht prüfen");
    if (entry.askReason == UnsettledRequest::AskReason::otherServer)
        why = QStringLiteral("die Kasse hat inzwischen den Server gewechselt");
    else if (entry.askingSince.isValid())
        why = QStringLiteral("die Kasse konnte es bis %1 Uhr nicht prüfen").arg(RecheckTimers::minuteText(entry.askingSince));
    return QStringLiteral("Ob „%1“ ausgeführt wurde, ist ungeklärt (%2). Bitte zuerst auf dem Tischplan an beiden "
                          "Tischen prüfen, wo der Warenkorb ist, und nur dann erneut umbuchen.")
        .arg(entry.label, why);
}

} // namespace

namespace TableMoveCheck {

Found whereIsTheCart(const std::optional<QString> &movedCartId, const std::optional<Cart> &sourceNow,
                     const std::optional<Cart> &targetBefore, const std::optional<Cart> &targetNow) {
    const bool leftSource = !sourceNow || (movedCartId && sourceNow->id != *movedCartId);
    if (!leftSource)
        return Found::atSource;
    if (targetNow && movedCartId && targetNow->id == *movedCartId)
        return Found::moved;
    // Lines, not versions: a backend that sends no version gets one made up at every read.
    const bool targetChanged = targetNow.has_value() != targetBefore.has_value() ||
                               (targetNow && (targetNow->id != targetBefore->id ||
                                              targetNow->items != targetBefore->items));
    return targetChanged ? Found::moved : Found::neither;
}

QString seatWaitText(AppServices &app, const QString &branchId, const QString &seatId) {
    if (const std::optional<UnsettledRequest> held = app.unsettledRequests().seatHold(branchId, seatId))
        return held->waitText;
    if (app.unsettledPayments().isUnsettled(branchId, seatId))
        return UnsettledPayments::checkingText;
    return {};
}

QString moveWaitText(AppServices &app, const QString &branchId, const QString &seatId) {
    const std::optional<UnsettledRequest> held =
        app.unsettledRequests().seatHold(branchId, seatId, {UnsettledKind::move});
    if (!held)
        return {};
    // Never empty while it holds: an empty text would read as a free table.
    if (!held->waitText.isEmpty())
        return held->waitText;
    return (held->label.isEmpty() ? QStringLiteral("Umbuchen") : held->label) + QStringLiteral(" läuft – bitte warten");
}

QCoro::Task<bool> askFirstIfUnchecked(AppServices &app, QString branchId, QString seatId) {
    const QPointer<AppServices> services(&app);
    const QString seatKey = UnsettledMoves::keyOf(branchId, seatId);
    const auto asking = [&services, seatKey] {
        return services->unsettledRequests().askingFirst([&seatKey](const UnsettledRequest &entry) {
            return entry.kind == UnsettledKind::move && UnsettledMoves::seatKeysOf(entry.key).contains(seatKey);
        });
    };
    for (std::optional<UnsettledRequest> entry = asking(); entry;) {
        std::unique_ptr<DialogState> question = std::make_unique<ConfirmDialogState>(
            QStringLiteral("Zuerst prüfen"), tableMoveAskFirstText(*entry), QStringLiteral("Abbrechen"),
            QStringLiteral("Geprüft"), false);
        QCoro::Task<std::optional<QVariant>> asked = services->dialogs().open(std::move(question));
        const std::optional<QVariant> answer = co_await std::move(asked);
        if (!answer || !services)
            co_return false;
        UnsettledRequests &record = services->unsettledRequests();
        const std::optional<UnsettledRequest> now = record.find(entry->key);
        if (!now || now->state != UnsettledRequest::State::askFirst)
            co_return false; // the question's cause ended meanwhile: nothing is sent on its answer
        if (now->revision == entry->revision) {
            tableMoveCheckLog(QStringLiteral("%1 checked by staff").arg(entry->key));
            if (!record.settle(entry->key))
                co_return false;
            entry = asking();
        } else {
            entry = now; // it changed while asked: the question is asked about what it is now
        }
    }
    co_return true;
}

QCoro::Task<QString> hold(AppServices &app, Move move) {
    const QPointer<AppServices> services(&app);
    for (const QString &seat : {move.sourceSeatId, move.targetSeatId}) {
        if (const QString wait = seatWaitText(app, move.branchId, seat); !wait.isEmpty())
            throw NotSent(wait);
    }
    QCoro::Task<std::optional<Cart>> reading = app.cartService().getCart(move.targetSeatId);
    std::optional<Cart> targetBefore = co_await std::move(reading);
    if (!services)
        throw NotSent(QStringLiteral("Die Kasse wird beendet."));
    // Another request may have begun holding a seat while the target was read.
    for (const QString &seat : {move.sourceSeatId, move.targetSeatId}) {
        if (const QString wait = seatWaitText(*services, move.branchId, seat); !wait.isEmpty())
            throw NotSent(wait);
    }
    const TableMoveDetails details{move.branchId, move.sourceSeatId, move.sourceName,
                                   move.targetSeatId, move.targetName, move.cartId,
                                   move.updatedAt,    move.lines,      std::move(targetBefore)};
    UnsettledRequest entry;
    entry.key = UnsettledMoves::entryKeyOf(move.branchId, move.sourceSeatId, move.targetSeatId);
    entry.kind = UnsettledKind::move;
    entry.state = UnsettledRequest::State::sending;
    entry.branch = Ids::branchKey(move.branchId);
    entry.seat = Ids::branchKey(move.sourceSeatId);
    entry.cartId = move.cartId.value_or(QString());
    entry.staffId = move.staffId;
    entry.sentAt = services->clock().now();
    entry.recheckAt = settledAt(*services, entry.sentAt);
    entry.label = tableMoveLabel(details);
    entry.waitText = tableMoveSendingText(details);
    entry.details = details.toJson();
    if (!services->unsettledRequests().write(entry))
        throw NotSent(QStringLiteral("Die Umbuchung konnte auf dieser Kasse nicht vorgemerkt werden, daher wurde "
                                     "nichts gesendet. Bitte erneut versuchen."));
    tableMoveCheckLog(QStringLiteral("%1 held until its reply").arg(entry.key));
    co_return entry.key;
}

void proven(AppServices &app, const QString &key) {
    if (!app.unsettledRequests().settle(key))
        tableMoveCheckLog(QStringLiteral("❌ Could not write %1 as settled: it is read again at its time").arg(key));
}

QDateTime checkLater(AppServices &app, const QString &key, const QString &prefix, const std::exception_ptr &error) {
    UnsettledRequests &record = app.unsettledRequests();
    std::optional<UnsettledRequest> entry = record.find(key);
    if (!entry || !entry->holds()) {
        // Ended while it was on its way (the till changed its server): the record said so.
        tableMoveCheckLog(QStringLiteral("⚠️ No clear answer to %1, which ended meanwhile").arg(key));
        return {};
    }
    const std::optional<TableMoveDetails> details = TableMoveDetails::read(*entry);
    if (!details)
        return {}; // unreadable: it ends unchecked at its bound
    const TableMoveDetails move = *details;
    tableMoveCheckLog(QStringLiteral("⚠️ No clear answer to the move of %1: held until %2")
                          .arg(move.sourceSeatId, RecheckTimers::clockText(entry->recheckAt)));
    tableMoveWaitForCheck(record, *entry, move);
    const QString hint =
        QStringLiteral("Keine eindeutige Antwort vom Server. Der Warenkorb wurde eventuell trotzdem zu %1 umgebucht. "
                       "Die Kasse prüft das bis %2 Uhr; bis dahin nehmen %3 und %1 keine Änderungen an, und %3 wird "
                       "nicht erneut umgebucht.")
            .arg(move.target(), RecheckTimers::clockText(entry->recheckAt), move.source());
    tableMoveTell(app, key, move, outcomeUnknownText(prefix, hint, error), ErrorColors::red,
                  QStringLiteral("warning_amber"));
    record.rereadAt(key, tableMoveReread(app, *entry));
    tableMoveLookNow(app, *entry);
    return entry->recheckAt;
}

QString refusalText(const std::exception_ptr &error) {
    const QString words = readableBackendWords(error);
    return words.isEmpty() ? caughtErrorText(error) : words;
}

bool tableChangedMeanwhile(const std::exception_ptr &error) { return tableMoveStatus(error) == 409; }

QDateTime settledAt(AppServices &app, const QDateTime &sentAt) {
    return RecheckTimers::recheckAt(sentAt, app.apiClient().receiveTimeout());
}

UnsettledRequests::EntryRules entryRules(AppServices &app) {
    UnsettledRequests::EntryRules rules;
    rules.check = [](const UnsettledRequest &entry) { TableMoveDetails::of(entry); };
    rules.readAt = [&app](const UnsettledRequest &, const QDateTime &sentAt) { return settledAt(app, sentAt); };
    return rules;
}

void startRoad(AppServices &app) {
    UnsettledRequests &record = app.unsettledRequests();
    const auto movesThatHold = [](const UnsettledRequest &entry) {
        return entry.kind == UnsettledKind::move && entry.holds();
    };
    for (UnsettledRequest entry : record.entries(movesThatHold)) {
        if (entry.state != UnsettledRequest::State::sending)
            continue;
        // The till stopped before the reply came: none is coming now, the seats are checked.
        if (const std::optional<TableMoveDetails> move = TableMoveDetails::read(entry))
            tableMoveWaitForCheck(record, entry, *move);
    }
    record.setRoad(UnsettledKind::move,
                   [&app](const UnsettledRequest &entry) { return tableMoveReread(app, entry); });
    for (const UnsettledRequest &entry : record.entries(movesThatHold))
        tableMoveLookNow(app, entry);
}

} // namespace TableMoveCheck
