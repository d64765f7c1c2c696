/*
 * Opens the PIN keypad for staff or the admin and turns its result into a yes or no; the two
 * differ only in kind, expected PIN and title.
 */
#include "shared/pin/pin_dialogs.h"

#include "shared/pin/pin_dialog_state.h"
#include "core/dialogs/dialog_service.h"

namespace {
QCoro::Task<bool> showPin(DialogService &dialogs, std::unique_ptr<PinDialogState> state) {
    const std::optional<QVariant> result = co_await dialogs.open(std::move(state));
    // A dialog that ends without a result counts as a no.
    co_return result && result->toBool();
}
} // namespace

namespace StaffPinDialog {
// The state keeps a reference to `haptics`, which must therefore outlive the dialog.
QCoro::Task<bool> show(DialogService &dialogs, Haptics &haptics, QString posPin, QString staffName) {
    return showPin(dialogs, std::make_unique<PinDialogState>(PinDialogState::Kind::Staff, std::move(posPin),
                                                             std::move(staffName), haptics));
}
} // namespace StaffPinDialog

namespace AdminPinDialog {
QCoro::Task<bool> show(DialogService &dialogs, Haptics &haptics, QString adminPin) {
    return showPin(dialogs, std::make_unique<PinDialogState>(PinDialogState::Kind::Admin, std::move(adminPin),
                                                             QStringLiteral("Admin-Zugang"), haptics));
}
} // namespace AdminPinDialog
