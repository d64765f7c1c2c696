#pragma once

#include "core/services/unsettled_request.h"
#include "core/services/unsettled_requests.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

// The three corrections of an invoice in the order history.
enum class InvoiceCorrectionKind { cancel, restore, changePayment };

// A correction of an invoice as the record of unsettled requests keeps it, from the moment before
// its request leaves until its outcome is known.
struct UnsettledInvoiceCorrection {
    InvoiceCorrectionKind kind = InvoiceCorrectionKind::cancel;
    UnsettledRequest::State state = UnsettledRequest::State::sending;
    UnsettledRequest::AskReason askReason = UnsettledRequest::AskReason::none;
    QDateTime askingSince; // see UnsettledRequest::askingSince
    QString branchId;      // as the history's route names it: whose order list tells the outcome
    QString orderId;
    QString invoiceNumber; // as staff read it ("RE-1051")
    // A restore: the table it opens again ("/seat/t4"), held while the restore is open, and its
    // name on the invoice.
    QString seatId;
    QString seatName;
    QString paymentMethod;       // a change of payment: the method sent
    QString paymentMethodBefore; // the invoice's method as the history showed it before the send
    QDateTime sentAt;
    // From then on the request can no longer land: a re-read settles it either way.
    QDateTime recheckAt;
    // How staff read it: what it was, and what its invoice's buttons say meanwhile.
    QString label;
    QString waitText;
    // The record's count at its last write (see UnsettledRequest::revision).
    quint64 revision = 0;

    bool holds() const {
        return state == UnsettledRequest::State::sending || state == UnsettledRequest::State::unsettled;
    }
    // The record's entry; the server is left to the record (the one in use) for a new entry.
    UnsettledRequest toEntry() const;
    // None for an entry of another kind. Never throws: a detail of another type reads as empty.
    static std::optional<UnsettledInvoiceCorrection> fromEntry(const UnsettledRequest &entry);
    // Throws (JsonReadError) for an entry whose details hold a field of another type than the
    // road writes: the record's check when it is read.
    static void check(const UnsettledRequest &entry);
};

// The corrections of invoices (cancel, restore, change of payment) that are on their way, whose
// outcome is still open, or that ended unchecked: a view of the record of unsettled requests
// (`UnsettledRequests`), so that leaving the order history, another visit of it or a restart of
// the till never allows a second correction of an invoice while the first can still land. One
// correction at a time per invoice, whatever its kind: a restore and a cancellation of the same
// invoice would both cancel it. Owned by AppServices.
class PendingInvoiceCorrections : public QObject {
    Q_OBJECT
public:
    explicit PendingInvoiceCorrections(UnsettledRequests &record, QObject *parent = nullptr);

    // The record's key of a correction, and the topic of every message about it:
    // "invoice-correction|restore|o51".
    static QString keyOf(InvoiceCorrectionKind kind, const QString &orderId);
    static UnsettledKind recordKindOf(InvoiceCorrectionKind kind);
    static std::optional<InvoiceCorrectionKind> kindOf(UnsettledKind kind);

    enum class Begin {
        started,     // written as on its way: the request may go
        held,        // a correction of the invoice is on its way or still being checked
        askingFirst, // the invoice's last correction ended unchecked: staff check first
        notWritten,  // the record could not be written: nothing may go
    };
    // Writes the correction as on its way, before its request leaves, unless the invoice is held
    // or asks first.
    Begin begin(const UnsettledInvoiceCorrection &correction);
    // Its reply proved the outcome (done, or refused): it leaves the record. False when it is no
    // longer there (it ended meanwhile, at a change of server): nothing more is said about it.
    bool end(InvoiceCorrectionKind kind, const QString &orderId);
    // On its way now: its button is disabled.
    bool isRunning(InvoiceCorrectionKind kind, const QString &orderId) const;

    // Its reply proved nothing: it waits until its re-read time, when the record runs `recheck`
    // (and again while the server cannot be read). False when it ended meanwhile.
    bool keepUnsettled(const UnsettledInvoiceCorrection &correction, UnsettledRequests::Recheck recheck);
    // Whose reply proved nothing and which waits for its re-read.
    std::optional<UnsettledInvoiceCorrection> unsettled(InvoiceCorrectionKind kind, const QString &orderId) const;
    // The correction of the kind in whatever state the record keeps it.
    std::optional<UnsettledInvoiceCorrection> find(InvoiceCorrectionKind kind, const QString &orderId) const;
    // The correction that holds the invoice (on its way or waiting), of any kind.
    std::optional<UnsettledInvoiceCorrection> holding(const QString &orderId) const;
    // The correction of the invoice that ended unchecked and asks first.
    std::optional<UnsettledInvoiceCorrection> askingFirst(const QString &orderId) const;

    // A re-read told the outcome; `landed`: the backend acted. It leaves the record (on disk before
    // its message is shown). False when it could not be written: it is read again later.
    bool settle(InvoiceCorrectionKind kind, const QString &orderId, bool landed);
    // A re-read that could not tell: the invoice's next correction asks first.
    bool askFirst(InvoiceCorrectionKind kind, const QString &orderId);
    // "Geprüft" to the question about `asked`: it ends, so the next correction may go. False
    // unless it is still the same question (no write since `asked.revision`).
    bool checked(const UnsettledInvoiceCorrection &asked);

signals:
    // A correction was written, settled or ended.
    void changed();
    // A correction whose outcome was open was settled by its re-read.
    void settled(InvoiceCorrectionKind kind, const QString &orderId, bool landed);

private:
    QList<UnsettledInvoiceCorrection> ofInvoice(const QString &orderId) const;

    UnsettledRequests &_record;
};
