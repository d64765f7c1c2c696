#pragma once

#include "core/dialogs/dialog_state.h"

#include <QDate>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The date picker of the pre-order time menu, a month at a time: days outside the first and last
// selectable date cannot be chosen and the month arrows stop at their months. "OK" ends it with
// the chosen QDate; "Abbrechen" or a tap beside it without a result.
class PreOrderDatePickerState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the table map")
    Q_PROPERTY(int shownYear READ shownYear NOTIFY shownChanged)
    // 1 to 12.
    Q_PROPERTY(int shownMonth READ shownMonth NOTIFY shownChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY shownChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY shownChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY shownChanged)
    Q_PROPERTY(int selectedYear READ selectedYear NOTIFY selectionChanged)
    Q_PROPERTY(int selectedMonth READ selectedMonth NOTIFY selectionChanged)
    Q_PROPERTY(int selectedDay READ selectedDay NOTIFY selectionChanged)
    // "Fr., 14. März 2025"
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)

public:
    // The initial date is kept within the selectable range.
    PreOrderDatePickerState(QDate first, QDate last, QDate initial, QObject *parent = nullptr);

    QDate first() const { return _first; }
    QDate last() const { return _last; }
    QDate selected() const { return _selected; }
    int shownYear() const { return _shown.year(); }
    int shownMonth() const { return _shown.month(); }
    QString monthTitle() const;
    bool canGoBack() const;
    bool canGoForward() const;
    int selectedYear() const { return _selected.year(); }
    int selectedMonth() const { return _selected.month(); }
    int selectedDay() const { return _selected.day(); }
    QString selectedText() const;

    // Month 1 to 12.
    Q_INVOKABLE bool selectable(int year, int month, int day) const;
    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    // Days outside the range are refused.
    Q_INVOKABLE void select(int year, int month, int day);
    Q_INVOKABLE void confirm() { close(_selected); }
    Q_INVOKABLE void cancel() { dismiss(); }

signals:
    void shownChanged();
    void selectionChanged();

private:
    QDate _first;
    QDate _last;
    QDate _selected;
    QDate _shown; // the first of the month shown
};
