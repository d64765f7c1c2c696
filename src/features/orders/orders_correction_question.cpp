/*
 * Decides whether a new correction may go on, by asking staff about an earlier one that was left
 * open. A held invoice is passed to the check's tapped and stops the new correction; otherwise the
 * question is put in a dialog, and the answer counts only if the record's entry has not changed
 * while the dialog was open.
 */
#include "features/orders/orders_correction_question.h"

#include "core/app_services.h"
#include "core/dialogs/dialog_service.h"
#include "core/services/pending_invoice_corrections.h"
#include "features/orders/orders_correction_check.h"
#include "features/orders/orders_correction_texts.h"
#include "shared/widgets/confirm_dialog_state.h"

namespace OrdersCorrectionQuestion {

QCoro::Task<bool> checkedFirst(AppServices &app, QString orderId) {
    PendingInvoiceCorrections &pending = app.invoiceCorrections();
    // Another round comes only from a changed revision. It starts with the hold again, as one may
    // have begun while the dialog was open.
    for (;;) {
        if (pending.holding(orderId)) {
            QCoro::Task<> telling = OrdersCorrectionCheck::tapped(app, orderId);
            co_await std::move(telling);
            co_return false;
        }
        const std::optional<UnsettledInvoiceCorrection> asked = pending.askingFirst(orderId);
        if (!asked)
            co_return true;
        std::unique_ptr<DialogState> question = std::make_unique<ConfirmDialogState>(
            OrdersCorrectionTexts::checkFirstTitle,
            OrdersCorrectionTexts::checkFirstQuestion(*asked),
            OrdersCorrectionTexts::checkFirstCancel, OrdersCorrectionTexts::checkFirstChecked, false);
        QCoro::Task<std::optional<QVariant>> opening = app.dialogs().open(std::move(question));
        const std::optional<QVariant> answer = co_await std::move(opening);
        // A dialog closed without an answer counts as a no.
        if (!answer || !answer->toBool())
            co_return false;
        const std::optional<UnsettledInvoiceCorrection> now = pending.find(asked->kind, orderId);
        if (!now)
            co_return false;
        // If revision 3 was asked about and the record now has 4, the answer belongs to a state
        // that is gone, so it is dropped.
        if (now->revision != asked->revision)
            continue;
        // Same question, same state: it ends. Should the record refuse the write, nothing goes.
        if (pending.checked(*now))
            co_return true;
        OrdersCorrectionCheck::tellRefused(app, *now, PendingInvoiceCorrections::Begin::notWritten);
        co_return false;
    }
}

} // namespace OrdersCorrectionQuestion
