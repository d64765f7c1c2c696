#pragma once

#include "core/dialogs/dialog_state.h"
#include "core/models/table_label.h"
#include "features/table_map/map_transfer_rules.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "Tisch <name> umbuchen": the tables a cart can move to, one tab per group (a tab bar only with
// two groups or more, each tab with the number of its tables the search finds), a search by
// name and free or occupied ("Besetzt") tiles. A tile ends the dialog with its seat's id, free or
// occupied alike; "Abbrechen" and the close icon end it without a result.
class MapTransferDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the table map")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(bool showsTabs READ showsTabs CONSTANT)
    // The group names in display order, and per group the number of its seats the search finds.
    Q_PROPERTY(QStringList tabNames READ tabNames CONSTANT)
    Q_PROPERTY(QVariantList badges READ badges NOTIFY changed)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY changed)
    // The current tab's tiles: [{id, name, occupied}].
    Q_PROPERTY(QVariantList seats READ seats NOTIFY changed)
    // What the grid says when it has no tile.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

public:
    MapTransferDialogState(QString sourceName, QList<MapTransfer::Group> groups, QHash<QString, bool> occupied,
                           QObject *parent = nullptr);

    QString title() const { return tableLabel(_sourceName) + QStringLiteral(" umbuchen"); }
    QString searchText() const { return _searchText; }
    void setSearchText(const QString &text);
    bool showsTabs() const { return _groups.size() >= 2; }
    QStringList tabNames() const;
    QVariantList badges() const;
    int currentTab() const { return _currentTab; }
    void setCurrentTab(int index);
    QVariantList seats() const;
    QString emptyText() const;
    // The seats of a group that the search finds; none for a name that is no group.
    QList<Seat> filteredSeats(const QString &groupName) const;

    Q_INVOKABLE static int columns(double screenWidth) { return SeatGridRules::columnsFor(screenWidth); }
    Q_INVOKABLE static bool isNarrow(double screenWidth) { return SeatGridRules::isNarrow(screenWidth); }

    Q_INVOKABLE void choose(const QString &seatId) { close(seatId); }
    Q_INVOKABLE void cancel() { dismiss(); }

signals:
    void changed();

private:
    QString _sourceName;
    QList<MapTransfer::Group> _groups;
    QHash<QString, bool> _occupied;
    QString _searchText;
    int _currentTab = 0;
};
