#pragma once

#include "core/models/seat.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class Clock;

// The pre-order list of the selected pre-order section: its search text, the cards of the
// pre-orders the filters and the search keep, the summary line, the empty text and the entries
// of the two filter menus. The map hands it its seats and filters at every build; rows are
// updated by seat id, so the 5-second refresh neither resets the scroll position nor a card
// under a finger. The search text stays through refreshes and starts empty whenever the list is
// shown anew (another section, or none).
class PreOrderListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the table map's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // The menus' entries: maps of "text", "value" and "marked".
    Q_PROPERTY(QVariantList timeMenu READ timeMenu NOTIFY changed)
    Q_PROPERTY(QVariantList statusMenu READ statusMenu NOTIFY changed)
public:
    enum Role { SeatIdRole = Qt::UserRole + 1, CardRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A build of the map: the section's seats (empty when no pre-order list is shown), the
    // filters, and the clock the search reads when it changes between builds.
    void update(const QString &sectionId, const QList<Seat> &seats, const QString &timeFilter,
                const QString &statusFilter, const Clock &clock);

    QString search() const { return _search; }
    void setSearch(const QString &search);
    Q_INVOKABLE void clearSearch() { setSearch(QString()); }

    QString summaryText() const;
    QString emptyText() const;
    QVariantList timeMenu() const;
    QVariantList statusMenu() const;
    // The seats listed, in list order.
    const QList<Seat> &listed() const { return _listed; }
    // What a card shows: "seatId", "name", "statusLabel", "statusColour", "itemsText", "timeText",
    // "timeUntil", "overdue", "notes", "chips" (texts), "moreText"; or "seatId" and "error" when
    // its item data cannot be read (the card alone fails).
    static QVariantMap card(const Seat &seat, const QDateTime &now);

signals:
    void countChanged();
    void searchChanged();
    void changed();

private:
    struct Row {
        QString seatId;
        QVariantMap card;
    };
    void refilter(const QDateTime &now);
    void updateRows(const QList<Row> &rows);
    qsizetype rowOf(const QString &seatId, qsizetype from) const;

    QString _sectionId;
    QList<Seat> _seats;
    QString _timeFilter;
    QString _statusFilter;
    QString _search;
    const Clock *_clock = nullptr;
    QList<Seat> _listed;
    QList<Row> _rows;
};
