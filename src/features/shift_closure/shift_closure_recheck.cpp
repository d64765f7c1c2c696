#include "features/shift_closure/shift_closure_recheck.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/settling_message.h"
#include "core/error/snack_text.h"
#include "core/utils/log.h"
#include "features/closing/closing_texts.h"
#include "features/shift_closure/shift_closure_receipt_printing.h"
#include "features/shift_closure/shift_closure_view_model.h"

namespace {
const QString shiftClosureRecheckComponent = QStringLiteral("ShiftClosure");

QString shiftClosureRecheckStaff(const QStringList &names) {
    return names.isEmpty() ? QStringLiteral("ohne Namen") : names.join(QStringLiteral(", "));
}
} // namespace

namespace ShiftClosureRecheck {

std::optional<ShiftClosureHistoryEntry> findSent(const ShiftClosureHistory &history, const SentShiftClosure &sent) {
    QStringList wanted = sent.staffNames;
    wanted.sort();
    for (const ShiftClosureHistoryEntry &entry : history) {
        QStringList named = entry.staffNames;
        named.sort();
        if (!sent.before.contains(entry.id) && named == wanted && isClosingDay(entry.date, sent.date))
            return entry;
    }
    return std::nullopt;
}

QCoro::Task<UnsettledClosures::Reread> settle(AppServices &app, SentShiftClosure sent) {
    KeyedCache<ShiftClosureHistory> &stored = app.shiftClosureProviders().history();
    // Through the cache, so a screen that shows the list shows this read too.
    stored.invalidate(sent.branchId);
    ShiftClosureHistory history;
    try {
        history = co_await stored.read(sent.branchId);
    } catch (...) {
        Log::line(shiftClosureRecheckComponent, QStringLiteral("❌ Shift closures not read for the check: ") +
                                                    caughtErrorText(std::current_exception()));
        co_return UnsettledClosures::Reread::readAgain;
    }
    const QString topic = UnsettledClosures::keyOf(UnsettledClosures::Kind::shiftClosure, sent.branchId);
    const std::optional<ShiftClosureHistoryEntry> found = findSent(history, sent);
    if (!found) {
        Log::line(shiftClosureRecheckComponent, QStringLiteral("Shift closure of %1 not made").arg(sent.date));
        showSettlingMessage(app.messages(), topic,
                            QStringLiteral("Geprüft: Der Zwischenabschluss für %1 wurde nicht erstellt. Er kann "
                                           "jetzt erneut erstellt werden.")
                                .arg(shiftClosureRecheckStaff(sent.staffNames)),
                            ErrorColors::orange, QStringLiteral("info_outline"));
        co_return UnsettledClosures::Reread::settled;
    }
    Log::line(shiftClosureRecheckComponent, QStringLiteral("Shift closure found after all: ") + found->id);
    // Named as its card shows it.
    const QVariantMap card = ShiftClosureViewModel::historyCard(*found);
    QString when = card.value(QStringLiteral("title")).toString();
    if (const QString time = card.value(QStringLiteral("time")).toString(); !time.isEmpty())
        when += QStringLiteral(", ") + time + QStringLiteral(" Uhr");
    QString text = QStringLiteral("Geprüft: Der Zwischenabschluss vom %1 (%2) wurde erstellt.")
                       .arg(when, card.value(QStringLiteral("subtitle")).toString());
    std::optional<QString> problem;
    if (sent.print) {
        problem = co_await ShiftClosureReceiptPrinting::printStored(app, sent.branchId, found->id);
        text += problem ? QStringLiteral(" Sein Bon wurde nicht gedruckt (%1): ein Tippen auf seine Karte druckt ihn.")
                              .arg(*problem)
                        : QStringLiteral(" Sein Bon wurde gedruckt.");
    } else {
        text += QStringLiteral(" Ein Tippen auf seine Karte druckt seinen Bon.");
    }
    // A receipt that did not print is told in orange: staff still have to print it.
    showSettlingMessage(app.messages(), topic, text, problem ? ErrorColors::orange : successGreen,
                        problem ? QStringLiteral("warning_amber") : QStringLiteral("check_circle"));
    co_return UnsettledClosures::Reread::settled;
}

} // namespace ShiftClosureRecheck
