/*
 * Decides from two states of a seat's cart whether a booking was made, and words failures and
 * results as German messages for staff. The verdict rests on unit counts per split identifier,
 * taken from both carts and compared for the paid lines. A failure runs from its exception through
 * reason() into FailureWords, which the two wait texts then place under a shared headline. Apart
 * from constant strings nothing is kept between calls, so the functions need no order among
 * themselves.
 */
#include "features/checkout/checkout_booking_check.h"

#include "core/error/outcome_unknown_message.h"
#include "core/network/request_failure.h"
#include "core/network/request_outcome.h"
#include "core/services/order_service.h"
#include "core/services/unsettled_payments.h"
#include "core/utils/currency_text.h"
#include "core/utils/recheck_timers.h"

#include <QHash>

namespace CheckoutBookingCheck {

namespace {

// Units per split identifier in a cart.
QHash<QString, qint64> checkoutBookingCheckUnits(const Cart &cart) {
    // Lines with the same product and sides add up: lines of 2 and 1 units count as 3, so a cart
    // that merely arranges its lines differently shows no drop.
    QHash<QString, qint64> units;
    for (const CartItem &item : cart.items) {
        QStringList sideIds;
        // An item without a side list gets the same identifier as one with an empty list.
        for (const CartItemSide &side : item.sides.value_or(QList<CartItemSide>()))
            sideIds.append(side.id);
        // This key has to match `identifier` of the paid split items. If the two were built
        // differently, finding() would read 0 from both carts and never see a drop.
        units[CheckoutSplitItem::identifierFor(item.productId, sideIds)] += item.quantity;
    }
    return units;
}

const QString connectionLost = QStringLiteral("Die Verbindung zum Server ist abgebrochen, bevor seine Antwort da war.");
const QString noConnection = QStringLiteral("Keine Verbindung zum Server möglich.");
const QString unreadableReply = QStringLiteral("Die Antwort des Servers kam nicht vollständig oder nicht lesbar an.");
const QString serverFailed = QStringLiteral("Der Server hat mit einem Fehler geantwortet.");
const QString noAnswer = QStringLiteral("Zeitüberschreitung: keine Antwort vom Server.");

// The wait texts append the period and line break themselves, so the special booking's headline
// ends without one.
QString checkoutBookingCheckHeadline(bool specialBooking) {
    return specialBooking ? QStringLiteral("Sonderbuchung wird noch geprüft – bitte warten")
                          : UnsettledPayments::checkingText;
}

// When the till reads the seat's cart again by itself, as staff read a clock.

// The backend's own words, when it gave any, on a line of their own.
QString checkoutBookingCheckWithServerWords(QString text, const FailureWords &why) {
    // Empty words add nothing, so the label never stands alone.
    if (!why.serverWords.isEmpty())
        text += QStringLiteral("\nMeldung des Servers: ") + why.serverWords;
    return text;
}

// A refusal: what was refused, with the backend's own words when it gave any.
QString refusedBy(const QString &what, const QString &words) {
    // Both values go into one arg() call, which fills the places in a single pass: a "%1" within
    // the backend's words stays as it is.
    return words.isEmpty() ? QStringLiteral("Der Server hat %1 abgelehnt.").arg(what)
                           : QStringLiteral("Der Server hat %1 abgelehnt: %2").arg(what, words);
}

} // namespace

Finding finding(const Cart &before, const std::optional<Cart> &after,
                const std::optional<QList<CheckoutSplitItem>> &paidUnits) {
    // The missing cart is tested first because the later conditions dereference `after`.
    if (!after || after->id != before.id || after->items.isEmpty() || after->status == QLatin1String("completed"))
        return Finding::booked;
    // An empty list is treated like none at all. The same cart, still holding items and not
    // completed, then counts as not booked, whatever its quantities are.
    if (!paidUnits || paidUnits->isEmpty())
        return Finding::notBooked; // the whole cart is still open
    const QHash<QString, qint64> was = checkoutBookingCheckUnits(before);
    const QHash<QString, qint64> is = checkoutBookingCheckUnits(*after);
    // One paid line with fewer units is enough, and the size of the drop is not compared with the
    // quantity paid. With 3 units before and 2 after, 2 < 3 means booked; a line gone from the
    // cart reads as 0 and counts too. Equal or higher counts on all paid lines mean not booked.
    for (const CheckoutSplitItem &paid : *paidUnits) {
        if (is.value(paid.identifier) < was.value(paid.identifier))
            return Finding::booked;
    }
    return Finding::notBooked;
}

// `error` must hold an exception, since rethrowing a null pointer is undefined. Handlers are tried
// from top to bottom and the first match wins, so a derived type has to stand before its base.
QString reason(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutError &timeout) {
        return timeout.message(); // our own German text ("Zeitüberschreitung nach 30 s")
    } catch (const OutcomeUnknownError &unknown) {
        const std::optional<int> status = unknown.status();
        // A 502 gives the server error text; a 200, or no status at all, means the reply itself
        // was unusable.
        return status && (*status < 200 || *status > 299) ? serverFailed : unreadableReply;
    } catch (const CheckoutRefusedError &refused) {
        return refusedBy(QStringLiteral("die Buchung"), refused.backendText());
    } catch (const RequestFailure &failure) {
        switch (failure.kind()) {
        case RequestFailureKind::ConnectionTimeout:
        case RequestFailureKind::SendTimeout:
        case RequestFailureKind::ReceiveTimeout:
            return noAnswer;
        case RequestFailureKind::Cancelled:
            return QStringLiteral("Die Anfrage wurde abgebrochen.");
        // Other kinds go on to the status check below.
        default:
            break;
        }
        if (const std::optional<int> status = failure.statusCode()) {
            if (*status >= 200 && *status <= 299)
                return unreadableReply;
            // Outside 200 to 299, a 503 reads as a server failure, while a 409 reads as a refusal
            // and quotes the backend's message if there is one.
            return *status >= 500 ? serverFailed : refusedBy(QStringLiteral("die Anfrage"), backendMessage(error));
        }
        // Without a status no answer can be quoted. outcomeUnknown() separates a connection lost
        // before the answer from one that was never made, so staff are not told the latter while
        // the booking may exist.
        return outcomeUnknown(error) ? connectionLost : noConnection;
    } catch (const SocketFailure &) {
        return outcomeUnknown(error) ? connectionLost : noConnection;
    } catch (const CheckoutStepFailed &step) {
        // Has to come before ServiceError, its base class; otherwise its own German words would be
        // replaced by the general server error.
        return step.message();
    } catch (const ServiceError &) {
        return serverFailed; // a service's own "Failed to …: <status>"
    } catch (const AppError &own) {
        return own.message(); // this app's own words (a print dialog, a printer)
    } catch (...) {
        // Unrecognised exceptions end here, so the caller gets a sentence and no exception passes
        // on.
        return unreadableReply;
    }
}

FailureWords failureWords(const std::exception_ptr &error) {
    FailureWords why;
    why.reason = reason(error);
    // Words already quoted in the reason, as in a refusal, are left out here, or the message would
    // show them twice.
    if (const QString words = readableBackendWords(error); !words.isEmpty() && !why.reason.contains(words))
        why.serverWords = words;
    return why;
}

QString waitText(const QString &prefix, const FailureWords &why, const QTime &at, bool specialBooking) {
    // arg() binds to the last literal only, so a "%1" inside `prefix` or the reason is not
    // replaced by the time. `prefix` is joined directly to the reason and must bring its own space
    // or line break.
    const QString text = checkoutBookingCheckHeadline(specialBooking) + QStringLiteral(".\n") + prefix + why.reason +
                         QStringLiteral("\nUm %1 Uhr prüft die Kasse, ob der Server sie noch gebucht hat, und zeigt "
                                        "hier das Ergebnis.")
                             .arg(RecheckTimers::clockText(at));
    return checkoutBookingCheckWithServerWords(text, why);
}

QString reloadFailedWaitText(const QString &prefix, const FailureWords &why, const QTime &at, bool specialBooking) {
    // Built like waitText(), but says that the cart could not be read, so staff don't take the
    // wait for a result.
    const QString text = checkoutBookingCheckHeadline(specialBooking) + QStringLiteral(".\n") + prefix + why.reason +
                         QStringLiteral("\nDer Warenkorb des Tisches konnte nicht gelesen werden. Um %1 Uhr prüft die "
                                        "Kasse erneut und zeigt hier das Ergebnis.")
                             .arg(RecheckTimers::clockText(at));
    return checkoutBookingCheckWithServerWords(text, why);
}

QString notBookedText(const QDateTime &readAt, bool cardChargeHeld, bool specialBooking) {
    QString text =
        QStringLiteral("Geprüft um %1 Uhr: ").arg(RecheckTimers::clockText(readAt)) +
        (specialBooking
             ? QStringLiteral("Die Sonderbuchung ist noch nicht gebucht, die Positionen sind am Tisch weiter offen. Der "
                              "Server kann die erste Anfrage aber noch verspätet buchen; ein neues Absenden würde dann "
                              "doppelt gebucht. Bitte vorher im Tagesabschluss unter „Sonderbuchungen“ prüfen, ob sie "
                              "dort erscheint.")
             : QStringLiteral("Die Zahlung ist noch nicht gebucht, die Positionen sind am Tisch weiter offen. Der "
                              "Server kann die erste Anfrage aber noch verspätet buchen; eine neue Zahlung würde dann "
                              "doppelt gebucht. Bitte vor einer neuen Zahlung unter „Rechnungen“ prüfen, ob sie dort "
                              "erscheint."));
    // Follows on the same line, hence the leading space. It tells staff that tapping again books
    // the payment without charging the card a second time.
    if (cardChargeHeld)
        text += QStringLiteral(" Die Karte ist bereits belastet: erneut tippen bucht nur die Zahlung.");
    return text;
}

QString foundBookedText(const QString &invoice) {
    // Without a number the whole bracket is dropped, so no empty "(Rechnung )" appears.
    return invoice.isEmpty()
               ? QStringLiteral("Geprüft: Die Zahlung wurde gebucht, obwohl ihre Antwort ausblieb.")
               : QStringLiteral("Geprüft: Die Zahlung wurde gebucht (Rechnung %1), obwohl ihre Antwort ausblieb.")
                     .arg(invoice);
}

QString voucherNotRedeemedText(const QString &code, double amount) {
    // Code and formatted amount are filled in together, so a percent sign in the voucher code
    // can't take the amount's place.
    return QStringLiteral("Der Gutschein %1 wurde nicht eingelöst (%2): bitte die Rechnung unter „Rechnungen“ "
                          "suchen und den Gutschein im Backoffice über diesen Betrag einlösen, bevor er wieder "
                          "verwendet wird.")
        .arg(code, formatCurrency(amount));
}

} // namespace CheckoutBookingCheck
