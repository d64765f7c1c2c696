/*
 * Ties a dialog's life to its page through two signals, page inactive and page destroyed; if both
 * fire, the second dismissal does nothing.
 */
#include "core/dialogs/dialog_with_page.h"

#include "core/dialogs/dialog_state.h"
#include "core/routing/route_page.h"

#include <QPointer>

void dismissWithPage(DialogState &dialog, RoutePage *page) {
    if (!page)
        return;
    QPointer<DialogState> shown(&dialog);
    // The signal may also report activation, which must leave the dialog open.
    QObject::connect(page, &RoutePage::activeChanged, &dialog, [shown, page] {
        if (shown && !page->isActive())
            shown->dismiss();
    });
    QObject::connect(page, &QObject::destroyed, &dialog, [shown] {
        if (shown)
            shown->dismiss();
    });
}
