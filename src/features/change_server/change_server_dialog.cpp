#include "features/change_server/change_server_dialog.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/config/server_config_notifier.h"
#include "core/config/server_config_service.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "core/routing/route_page.h"
#include "core/utils/detached.h"
#include "core/dialogs/dialog_service.h"
#include "core/dialogs/dialog_with_page.h"

namespace {
const QString changeServerDialogComponent = QStringLiteral("ChangeServerDialog");

bool stillShown(const QPointer<ChangeServerDialogState> &dialog, const QPointer<RoutePage> &opener, bool hadOpener) {
    return dialog && !dialog->isClosed() && (!hadOpener || (opener && opener->isActive()));
}
} // namespace

ChangeServerDialogState::ChangeServerDialogState(AppServices &services, std::optional<QString> currentUrl,
                                                 RoutePage *opener, QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/change_server/ChangeServerDialog.qml")), true,
                  parent),
      _services(services), _initialAddress(currentUrl.value_or(QString())), _opener(opener) {}

QString ChangeServerDialogState::exampleAddress() const {
    const QString domain = _services.settings().hostingDomain;
    return QStringLiteral("https://mein-restaurant.") + (domain.isEmpty() ? QStringLiteral("example.org") : domain);
}

void ChangeServerDialogState::setLoading(bool loading, const QString &error) {
    _loading = loading;
    _errorText = error;
    emit stateChanged();
}

void ChangeServerDialogState::save(const QString &typed) {
    if (_loading)
        return; // both buttons are disabled while a check runs
    runDetached(runSave(this, _services, _opener, typed), changeServerDialogComponent);
}

QCoro::Task<> ChangeServerDialogState::runSave(QPointer<ChangeServerDialogState> dialog, AppServices &services,
                                               QPointer<RoutePage> opener, QString typed) {
    const bool hadOpener = !opener.isNull();
    dialog->setLoading(true, {});
    // The check normalises the address itself; no hosting domain is added here.
    const ServerValidationResult result = co_await services.serverConfigService().validateServerUrl(typed);
    if (!stillShown(dialog, opener, hadOpener))
        co_return; // closed while the check ran: nothing changes
    if (!result.success) {
        dialog->setLoading(false, result.message);
        co_return;
    }
    // From here the change completes even when the sign-out replaces the page stack (and this
    // dialog with it): nothing below depends on the dialog or its page.
    co_await services.authState().notifier().logout();
    co_await services.serverConfig().changeServer(result.url);
    if (!stillShown(dialog, opener, hadOpener))
        co_return;
    dialog->close(true);
    if (opener)
        opener->go(QStringLiteral("/server-setup"));
    SnackBar toast;
    toast.text = QStringLiteral("Server-URL wurde geändert. Bitte neu anmelden.");
    toast.backgroundColor = successGreen;
    toast.duration = std::chrono::seconds(4);
    showAppToastFromSnackBar(services.messages(), toast);
}

QCoro::Task<> showChangeServerDialog(AppServices &services, std::optional<QString> currentUrl, RoutePage *opener) {
    auto dialog = std::make_unique<ChangeServerDialogState>(services, std::move(currentUrl), opener);
    // The dialog belongs to its page: a new page stack takes it away.
    dismissWithPage(*dialog, opener);
    co_await services.dialogs().open(std::move(dialog));
}
