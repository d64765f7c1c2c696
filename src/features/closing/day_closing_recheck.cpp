#include "features/closing/day_closing_recheck.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/settling_message.h"
#include "core/error/snack_text.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "features/closing/closing_texts.h"
#include "features/closing/turnover_receipt_printing.h"

namespace {
const QString dayClosingRecheckComponent = QStringLiteral("Closing");

QString dayClosingRecheckTopic(const SentDayClosing &sent) {
    return UnsettledClosures::keyOf(UnsettledClosures::Kind::dayClosing, sent.branchId);
}

QString sentDay(const SentDayClosing &sent) {
    return QDate::fromString(sent.date, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
}
} // namespace

namespace DayClosingRecheck {

std::optional<TurnoverHistoryEntry> findSent(const TurnoverHistory &history, const SentDayClosing &sent) {
    for (const TurnoverHistoryEntry &entry : history) {
        if (!sent.before.contains(entry.id) && !entry.isAutomated && entry.staffName == sent.staffName &&
            isClosingDay(entry.date, sent.date))
            return entry;
    }
    return std::nullopt;
}

QCoro::Task<UnsettledClosures::Reread> settle(AppServices &app, SentDayClosing sent) {
    ClosingProviders &providers = app.closingProviders();
    KeyedCache<TurnoverHistory> &stored = providers.turnoverHistory();
    // Through the cache, so a screen that shows the list shows this read too.
    stored.invalidate(sent.branchId);
    TurnoverHistory history;
    try {
        history = co_await stored.read(sent.branchId);
    } catch (...) {
        Log::line(dayClosingRecheckComponent, QStringLiteral("❌ Stored closings not read for the check: ") +
                                                  caughtErrorText(std::current_exception()));
        co_return UnsettledClosures::Reread::readAgain;
    }
    // The day's open figures change with a closing made and show the check's result.
    providers.closingData().invalidateAll();
    const QString topic = dayClosingRecheckTopic(sent);
    const std::optional<TurnoverHistoryEntry> found = findSent(history, sent);
    if (!found) {
        Log::line(dayClosingRecheckComponent, QStringLiteral("Day closing of %1 not made").arg(sent.date));
        showSettlingMessage(app.messages(), topic,
                            QStringLiteral("Geprüft: Der Tagesabschluss für den %1 wurde nicht erstellt. Er kann "
                                           "jetzt erneut erstellt werden.")
                                .arg(sentDay(sent)),
                            ErrorColors::orange, QStringLiteral("info_outline"));
        co_return UnsettledClosures::Reread::settled;
    }
    Log::line(dayClosingRecheckComponent, QStringLiteral("Day closing found after all: ") + found->id);
    QString text = QStringLiteral("Geprüft: Der Tagesabschluss %1 von %2 wurde erstellt.")
                       .arg(formatTurnoverDateRange(*found, app.clock().now()), found->staffName);
    std::optional<QString> problem;
    if (sent.print) {
        problem = co_await TurnoverReceiptPrinting::printStored(app, sent.branchId, found->id);
        text += problem ? QStringLiteral(" Sein Bon wurde nicht gedruckt (%1): bitte über „Bon drucken“ auf seiner "
                                         "Karte drucken.")
                              .arg(*problem)
                        : QStringLiteral(" Sein Bon wurde gedruckt.");
    } else {
        text += QStringLiteral(" Sein Bon lässt sich über „Bon drucken“ auf seiner Karte drucken.");
    }
    // A receipt that did not print is told in orange: staff still have to print it.
    showSettlingMessage(app.messages(), topic, text, problem ? ErrorColors::orange : successGreen,
                        problem ? QStringLiteral("warning_amber") : QStringLiteral("check_circle"));
    co_return UnsettledClosures::Reread::settled;
}

} // namespace DayClosingRecheck
