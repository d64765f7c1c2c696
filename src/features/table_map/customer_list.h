#pragma once

#include "core/models/map_data.h"
#include "features/table_map/table_map_screen_state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The body of a customer section: one card per customer seat, searched by name. An occupied
// customer (an active cart with lines) shows its cart's size and amount and "Aktiv"; any other
// shows "Kein offener Warenkorb".
namespace CustomerList {

struct Card {
    QString seatId;
    QString name;
    bool occupied = false;
    QString subtitle; // "3 Artikel • € 12.50" or "Kein offener Warenkorb"
};

// The seats whose lower-cased name holds the lower-cased search (not trimmed), in their order.
QList<Card> cards(const QList<Seat> &seats, const MapData &data, const QString &search);
// Below the search while it is not empty: "1 Ergebnis", "<n> Ergebnisse".
QString resultText(qsizetype count);
// An empty list: "Keine Kunden gefunden" while searching, else "Keine Kunden vorhanden".
QString emptyText(const QString &search);

} // namespace CustomerList

// The list's own state inside its view: the search text, which lives as long as the list is
// shown (the map's refreshes keep it), and the cards of the map's current section. The cards
// change only when what they show changes, so the 5-second refresh neither scrolls the list
// back nor cuts a long press short.
class CustomerListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TableMapScreenState *map READ map WRITE setMap NOTIFY mapChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    // [{seatId, name, occupied, subtitle}]
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

public:
    explicit CustomerListState(QObject *parent = nullptr) : QObject(parent) {}

    TableMapScreenState *map() const { return _map; }
    void setMap(TableMapScreenState *map);
    QString searchText() const { return _searchText; }
    void setSearchText(const QString &text);
    QVariantList cards() const { return _cards; }
    QString resultText() const { return CustomerList::resultText(_cards.size()); }
    QString emptyText() const { return CustomerList::emptyText(_searchText); }

    // A card: order entry for its seat. A long press: the seat menu (occupied customers only).
    Q_INVOKABLE void open(const QString &seatId);
    Q_INVOKABLE void longPress(const QString &seatId);

signals:
    void mapChanged();
    void changed();

private:
    void update();

    QPointer<TableMapScreenState> _map;
    QString _searchText;
    QVariantList _cards;
};
