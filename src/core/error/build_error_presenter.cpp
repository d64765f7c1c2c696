/*
 * Holds a one-way switch that selects both the error view and the log format.
 */
#include "core/error/build_error_presenter.h"

#include "core/utils/log.h"

void BuildErrorPresenter::installPlainErrorView() {
    // Repeated calls send no further signal.
    if (_plain)
        return;
    _plain = true;
    emit changed();
}

void BuildErrorPresenter::report(const QString &error, const QString &stack) const {
    // Before the switch the stack is left out of the log.
    if (!_plain) {
        Log::line(QStringLiteral("Main"), QStringLiteral("Framework error: ") + error);
        return;
    }
    Log::line(QStringLiteral("OrderScreen"), QStringLiteral("❌❌❌ WIDGET BUILD ERROR: ") + error);
    Log::line(QStringLiteral("OrderScreen"), QStringLiteral("Stack: ") + stack);
}
