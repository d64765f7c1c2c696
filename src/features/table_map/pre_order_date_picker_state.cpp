/*
 * Holds the date picker's range, its chosen day and the month on view. Paging moves only the shown
 * month and selecting changes only the chosen day, each with its own signal. The shown month is
 * kept as its first day, so months can be compared as plain dates.
 */
#include "features/table_map/pre_order_date_picker_state.h"

#include <QLocale>
#include <algorithm>

namespace {
QDate firstOfMonth(const QDate &date) { return QDate(date.year(), date.month(), 1); }
const QLocale german(QLocale::German, QLocale::Germany);
} // namespace

// The members are initialised in their declared order, and each builds on those before it. Raising
// the last date to at least the first is needed because std::clamp requires an ordered range:
// first on the 10th and last on the 5th leave only the 10th.
PreOrderDatePickerState::PreOrderDatePickerState(QDate first, QDate last, QDate initial, QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/table_map/PreOrderDatePicker.qml")), true, parent),
      _first(first), _last(std::max(first, last)), _selected(std::clamp(initial, _first, _last)),
      _shown(firstOfMonth(_selected)) {}

QString PreOrderDatePickerState::monthTitle() const {
    return german.standaloneMonthName(_shown.month()) + QLatin1Char(' ') + QString::number(_shown.year());
}

// With the 20th of March as first date, April can go back, but March cannot, although its first
// day lies before that date.
bool PreOrderDatePickerState::canGoBack() const { return _shown > firstOfMonth(_first); }

bool PreOrderDatePickerState::canGoForward() const { return _shown < firstOfMonth(_last); }

QString PreOrderDatePickerState::selectedText() const {
    return german.toString(_selected, QStringLiteral("ddd, d. MMMM yyyy"));
}

bool PreOrderDatePickerState::selectable(int year, int month, int day) const {
    // A day the month lacks, such as 31 April, gives an invalid date and is refused.
    const QDate date(year, month, day);
    return date.isValid() && date >= _first && date <= _last;
}

void PreOrderDatePickerState::previousMonth() {
    if (!canGoBack())
        return;
    _shown = _shown.addMonths(-1);
    emit shownChanged();
}

void PreOrderDatePickerState::nextMonth() {
    if (!canGoForward())
        return;
    _shown = _shown.addMonths(1);
    emit shownChanged();
}

void PreOrderDatePickerState::select(int year, int month, int day) {
    if (!selectable(year, month, day))
        return;
    _selected = QDate(year, month, day);
    emit selectionChanged();
}
