// Every "Zuerst prüfen" question says first why it asks, from the record's entry alone (so a
// restarted till says the same): found not booked by a read at a time, not checked because the
// till changed server, or not checkable until a time; kinds whose re-read never finds "not booked"
// have no such sentence. The sentences after it are the kind's own, unchanged.
#include "core/services/unsettled_request.h"
#include "features/checkout/checkout_late_landing.h"
#include "features/closing/day_closing_recheck.h"
#include "features/expenses/expense_form.h"
#include "features/order/special_booking_check.h"
#include "features/order/voucher_sale_check.h"
#include "features/orders/orders_correction_texts.h"
#include "shared/widgets/checked_first_guard.h"

#include <QTest>

// Test data columns hold their values as QVariant, so both enums must be known to the meta-type
// system. The macro has to stand outside any namespace and before the first addColumn() with the
// type.
Q_DECLARE_METATYPE(UnsettledRequest::State)
Q_DECLARE_METATYPE(UnsettledRequest::AskReason)

namespace tst_ask_first_questions {

namespace {

using Reason = UnsettledRequest::AskReason;
using State = UnsettledRequest::State;

// The record's times are the till's clock: 12:00:07 is when the read found it not booked, 12:10:05
// when its checks ended.
const QDateTime readAt(QDate(2026, 12, 14), QTime(12, 0, 7));
// The odd seconds in both times show how each sentence formats its time: a read is named to the
// second, "um 12:00:07 Uhr", while a bound is cut to the minute, "bis 12:10 Uhr".
const QDateTime boundAt(QDate(2026, 12, 14), QTime(12, 10, 5));

// Shared by the four payment rows: the reason changes only the first sentence, so what follows
// must be the same text each time.
const QString paymentThen = QStringLiteral("Der Server kann die erste Anfrage aber noch verspätet buchen; dann wäre "
                                           "doppelt gebucht. Bitte zuerst unter „Rechnungen“ prüfen. Erneut buchen?");

// Builds the question the way the given kind does it, with only state, reason and time filled in.
// The kind is matched by its text, and whatever matches none of the names ends up as an invoice
// correction, so a misspelt kind in a row yields the wrong question instead of an error.
QString question(const QString &kind, State state, Reason reason, const QDateTime &since) {
    UnsettledRequest entry;
    entry.state = state;
    entry.askReason = reason;
    entry.askingSince = since;
    // Payments take the reason and the time directly; the state column has no effect on their
    // rows.
    if (kind == QLatin1String("payment"))
        return CheckoutLateLanding::bookAgainQuestion(reason, since);
    // The third argument switches to the special seat's wording: "Sonderbuchung" instead of
    // "Zahlung", and the day closing instead of the invoices as the place to look.
    if (kind == QLatin1String("special seat's send"))
        return CheckoutLateLanding::bookAgainQuestion(reason, since, true);
    // From here to the day closing the kinds share one path: the guard joins the form's own texts
    // with the entry.
    if (kind == QLatin1String("voucher sale"))
        return CheckedFirstGuard::questionText(VoucherSaleCheck::gateForm(), entry);
    if (kind == QLatin1String("special booking"))
        return CheckedFirstGuard::questionText(SpecialBookingCheck::gateForm(), entry);
    if (kind == QLatin1String("expense"))
        return CheckedFirstGuard::questionText(ExpenseForm::checkedFirst, entry);
    if (kind == QLatin1String("day closing"))
        return CheckedFirstGuard::questionText(DayClosingRecheck::askFirstForm(), entry);
    // Corrections have a record type of their own, so the same three values are copied over,
    // together with the kind and the invoice number their text names.
    UnsettledInvoiceCorrection correction;
    correction.kind = InvoiceCorrectionKind::cancel;
    correction.invoiceNumber = QStringLiteral("RE-1051");
    correction.state = state;
    correction.askReason = reason;
    correction.askingSince = since;
    return OrdersCorrectionTexts::checkFirstQuestion(correction);
}

} // namespace

class TestAskFirstQuestions : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the inputs of question() and the two halves of the expected text, so a
    // failure shows under the row's name. "first" depends on the reason, "then" on the kind.
    void theFirstSentenceSaysWhy_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<State>("state");
        QTest::addColumn<Reason>("reason");
        QTest::addColumn<QDateTime>("since");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        // The state of a record that may be sent again after asking. Two rows below use another
        // state to cover records that are still open.
        const State asking = State::askFirst;
        QTest::newRow("payment found not booked")
            << "payment" << asking << Reason::notBooked << readAt
            << "Die letzte Zahlung dieses Tisches war bei der Prüfung um 12:00:07 Uhr noch nicht gebucht." << paymentThen;
        // A time is passed here too, but must not appear: no check took place that it could belong
        // to.
        QTest::newRow("payment after a change of server")
            << "payment" << asking << Reason::otherServer << readAt
            << "Die letzte Zahlung dieses Tisches wurde nicht geprüft: die Kasse hat vorher den Server gewechselt."
            << paymentThen;
        QTest::newRow("payment past its bound")
            << "payment" << asking << Reason::uncheckable << boundAt
            << "Die letzte Zahlung dieses Tisches konnte bis 12:10 Uhr nicht geprüft werden." << paymentThen;
        // With an invalid time the whole "um … Uhr" has to go, not just the digits; otherwise the
        // sentence would have a gap in it.
        QTest::newRow("payment found not booked, written before the time was kept")
            << "payment" << asking << Reason::notBooked << QDateTime()
            << "Die letzte Zahlung dieses Tisches war bei der Prüfung noch nicht gebucht." << paymentThen;
        QTest::newRow("special seat's send found not booked")
            << "special seat's send" << asking << Reason::notBooked << readAt
            << "Die letzte Sonderbuchung dieses Tisches war bei der Prüfung um 12:00:07 Uhr noch nicht gebucht."
            << "Der Server kann die erste Anfrage aber noch verspätet buchen; dann wäre doppelt gebucht. Bitte zuerst "
               "im Tagesabschluss unter „Sonderbuchungen“ prüfen. Erneut absenden?";
        const QString voucherThen = QStringLiteral("Bitte zuerst unter „Rechnungen“ bzw. in der „Administration“ "
                                                   "prüfen und nur erneut senden, wenn die Buchung dort fehlt.");
        QTest::newRow("voucher sale found not booked")
            << "voucher sale" << asking << Reason::notBooked << readAt
            << "Der letzte Gutscheinverkauf war bei der Prüfung um 12:00:07 Uhr noch nicht gebucht." << voucherThen;
        // Without a reason the question falls back to the form's general sentence, that the
        // outcome stayed unclear. The ending is the same as for the row above.
        QTest::newRow("voucher sale still open")
            << "voucher sale" << State::unsettled << Reason::none << QDateTime()
            << "Beim letzten Senden ist unklar geblieben, ob der Gutschein gebucht wurde." << voucherThen;
        QTest::newRow("special booking after a change of server")
            << "special booking" << asking << Reason::otherServer << readAt
            << "Die letzte Sonderbuchung dieses Platzes wurde nicht geprüft: die Kasse hat vorher den Server "
               "gewechselt."
            << "Bitte zuerst im Tagesabschluss unter „Sonderbuchungen“ oder in der „Administration“ prüfen und nur "
               "erneut senden, wenn die Buchung dort fehlt.";
        // An expense cannot be looked up: nothing was found that the question could name.
        QTest::newRow("expense that can no longer land")
            << "expense" << asking << Reason::notLookedUp << readAt
            << "Beim letzten Senden ist unklar geblieben, ob die Ausgabe gebucht wurde."
            << "Bitte zuerst in der „Administration“ prüfen und nur erneut senden, wenn die Buchung dort fehlt.";
        // Unlike the row before, this reason does have a sentence for expenses: that nothing was
        // checked can be said even of a kind that cannot be looked up.
        QTest::newRow("expense after a change of server")
            << "expense" << asking << Reason::otherServer << readAt
            << "Die letzte Ausgabe wurde nicht geprüft: die Kasse hat vorher den Server gewechselt."
            << "Bitte zuerst in der „Administration“ prüfen und nur erneut senden, wenn die Buchung dort fehlt.";
        const QString closingThen = QStringLiteral("Bitte zuerst unter „Bisherige Abschlüsse“ prüfen und nur erneut "
                                                   "erstellen, wenn er dort fehlt.");
        QTest::newRow("day closing past its bound")
            << "day closing" << asking << Reason::uncheckable << boundAt
            << "Der letzte Tagesabschluss konnte bis 12:10 Uhr nicht geprüft werden." << closingThen;
        // A record still marked as sending reads like any other open one: no reason and no time,
        // only the general sentence.
        QTest::newRow("day closing still open")
            << "day closing" << State::sending << Reason::none << QDateTime()
            << "Beim letzten Tagesabschluss ist unklar geblieben, ob er erstellt wurde." << closingThen;
        // RE-1051 is the number question() puts into the correction; the two have to change
        // together.
        const QString correctionThen = QStringLiteral("Bitte zuerst die Rechnungen neu laden und RE-1051 prüfen. Ist "
                                                      "sie storniert, ist die Stornierung angekommen. Nur fortfahren, "
                                                      "wenn nicht.");
        // Corrections word the reason differently: it follows a colon after "ist ungeklärt"
        // instead of being a sentence of its own, so these rows cannot borrow the pattern of the
        // other kinds.
        QTest::newRow("cancellation past its bound")
            << "correction" << asking << Reason::uncheckable << boundAt
            << "Ob die letzte Stornierung von RE-1051 angekommen ist, ist ungeklärt: sie konnte bis 12:10 Uhr nicht "
               "geprüft werden."
            << correctionThen;
        QTest::newRow("cancellation after a change of server")
            << "correction" << asking << Reason::otherServer << readAt
            << "Ob die letzte Stornierung von RE-1051 angekommen ist, ist ungeklärt: die Kasse hat vor der Prüfung "
               "den Server gewechselt."
            << correctionThen;
    }
    void theFirstSentenceSaysWhy() {
        QFETCH(QString, kind);
        QFETCH(State, state);
        QFETCH(Reason, reason);
        QFETCH(QDateTime, since);
        QFETCH(QString, first);
        QFETCH(QString, then);
        // The whole text is compared, with exactly one space between the halves, so a missing,
        // additional or reordered sentence fails as well.
        QCOMPARE(question(kind, state, reason, since), first + QLatin1Char(' ') + then);
    }
};

} // namespace tst_ask_first_questions

// Only texts are built here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_ask_first_questions::TestAskFirstQuestions)
#include "tst_ask_first_questions.moc"
