#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class RecheckTimers;

// The three corrections of an invoice in the order history.
enum class InvoiceCorrectionKind { cancel, restore, changePayment };

// A correction whose reply did not prove whether the backend acted on it.
struct UnsettledInvoiceCorrection {
    InvoiceCorrectionKind kind = InvoiceCorrectionKind::cancel;
    QString branchId;      // whose order list tells the outcome
    QString orderId;
    QString invoiceNumber; // as staff read it ("RE-1051")
    QString paymentMethod; // a change of payment: the method sent
    QDateTime sentAt;
    // From then on the request can no longer land: a re-read settles it either way.
    QDateTime recheckAt;
};

// The corrections of invoices (cancel, restore, change of payment) that run or whose outcome is
// still open, per invoice and kind, for the whole run: leaving the order history and opening it
// again must not allow a second request while the first one can still land. A correction of a
// kind starts on an invoice only when none of that kind runs or waits there; one whose reply
// proved nothing waits for its re-read on the run's re-read timer and is settled by it (or by an
// earlier read that already shows it landed). Owned by AppServices.
class PendingInvoiceCorrections : public QObject {
    Q_OBJECT
public:
    // A re-read that failed is tried again after this long.
    static constexpr std::chrono::seconds retryDelay{15};

    explicit PendingInvoiceCorrections(RecheckTimers &rechecks, QObject *parent = nullptr)
        : QObject(parent), _rechecks(rechecks) {}

    // True when the request may go: nothing of the kind runs or waits on the invoice; it then
    // counts as running until `end` or `keepUnsettled`.
    bool begin(InvoiceCorrectionKind kind, const QString &orderId);
    // The request ended with a proven outcome (done, or refused).
    void end(InvoiceCorrectionKind kind, const QString &orderId);
    bool isRunning(InvoiceCorrectionKind kind, const QString &orderId) const;

    // The request ended without a proven outcome: it waits, and `recheck` runs at its re-read
    // time (replacing any earlier re-read of it).
    void keepUnsettled(const UnsettledInvoiceCorrection &correction, std::function<void()> recheck);
    std::optional<UnsettledInvoiceCorrection> unsettled(InvoiceCorrectionKind kind, const QString &orderId) const;
    // A re-read that failed: `recheck` runs again at `at`; the correction keeps waiting.
    void recheckAgainAt(InvoiceCorrectionKind kind, const QString &orderId, const QDateTime &at,
                        std::function<void()> recheck);
    // A re-read told the outcome: the correction no longer waits. `landed`: the backend acted.
    void settle(InvoiceCorrectionKind kind, const QString &orderId, bool landed);

signals:
    // A correction started, ended, began to wait or was settled.
    void changed();
    // A waiting correction was settled by its re-read.
    void settled(InvoiceCorrectionKind kind, const QString &orderId, bool landed);

private:
    static QString keyOf(InvoiceCorrectionKind kind, const QString &orderId);
    static QString recheckKeyOf(const QString &key) { return QStringLiteral("invoice-correction|") + key; }

    RecheckTimers &_rechecks;
    QSet<QString> _running;
    QHash<QString, UnsettledInvoiceCorrection> _unsettled;
};
