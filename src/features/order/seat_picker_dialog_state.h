#pragma once

#include "features/order/seat_picker_rules.h"
#include "core/dialogs/dialog_state.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The seat picker of the table transfer ("Tisch umbuchen") and of the split move ("Ziel-Tisch
// für Split wählen"): the offered seats by group, in tabs from two groups on, with a search over
// the names. A tile ends it with {"id", "name"} of the seat; "Abbrechen", the close button and a
// tap beside it end it without a result. The search starts empty each time it opens.
class SeatPickerDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the order screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    // One entry per group in group order: name, count (seats passing the search), emptyText and
    // seats (id, name, occupied).
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    Q_PROPERTY(int groupCount READ groupCount CONSTANT)
    Q_PROPERTY(bool showsTabs READ showsTabs CONSTANT)
    // Nothing offered at all: the picker shows only the empty state.
    Q_PROPERTY(bool hasGroups READ hasGroups CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

public:
    explicit SeatPickerDialogState(SeatPickerRules::PickerInput input, QObject *parent = nullptr);

    const SeatPickerRules::PickerInput &input() const { return _input; }
    QString title() const { return _input.title; }
    QString searchText() const { return _searchText; }
    void setSearchText(const QString &text);
    QVariantList groups() const;
    int groupCount() const { return int(_input.groupNames.size()); }
    bool showsTabs() const { return _input.groupNames.size() >= 2; }
    bool hasGroups() const { return !_input.groupNames.isEmpty(); }
    QString emptyText() const { return SeatPickerRules::emptyText(_searchText); }

    // The group's seats that pass the search; none for an unknown group.
    QList<Seat> filteredSeats(const QString &group) const;

    Q_INVOKABLE static bool isNarrow(double windowWidth) { return SeatPickerRules::isNarrow(windowWidth); }
    Q_INVOKABLE static int columnsFor(double windowWidth) { return SeatPickerRules::columnsFor(windowWidth); }

    Q_INVOKABLE void choose(const QString &seatId, const QString &seatName);
    Q_INVOKABLE void cancel() { dismiss(); }

signals:
    void changed();

private:
    SeatPickerRules::PickerInput _input;
    QString _searchText;
};
