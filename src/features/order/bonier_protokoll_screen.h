#pragma once

#include "core/models/bonier_entry.h"
#include "core/dialogs/dialog_state.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppServices;
class BonierProtokollService;
class MapService;

// The order-entry log of one seat as a full page over the screen that opened it (the order
// screen, the table map's seat menu): what was sent, removed, cleared, moved or paid, by whom and
// when. It only reads. Opened through DialogService; closing it returns to the caller.
class BonierProtokollScreen : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened with BonierProtokollScreen::show")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool showAll READ showAll NOTIFY changed)
    Q_PROPERTY(bool hasEntries READ hasEntries NOTIFY changed)
    // One map per card: title, timeText, staffName, positionsText, transferText, action (wire value)
    // and items (quantityText, productName, hasNote, totalText).
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)

public:
    // `seatId` as the map data gives it, `branchId` as the caller's route has it; both reach the
    // backend unchanged. `seatName` is shown in the title.
    BonierProtokollScreen(QString seatId, QString seatName, QString branchId, QObject *parent = nullptr);

    // Builds the page on these services, loads it and shows it until it is closed.
    static QCoro::Task<> show(AppServices &services, QString seatId, QString seatName, QString branchId);

    // The services it reads through; starts the first load.
    void bind(BonierProtokollService &protokoll, MapService &maps);

    QString title() const { return QStringLiteral("Protokoll - ") + _seatName; }
    QString seatId() const { return _seatId; }
    QString branchId() const { return _branchId; }
    bool isLoading() const { return _isLoading; }
    QString errorText() const { return _errorText; }
    bool showAll() const { return _showAll; }
    bool hasEntries() const { return !_entries.isEmpty(); }
    const QList<BonierEntry> &entries() const { return _entries; }
    QVariantList cards() const;

    // Entries and seat names afresh (refresh, pull-to-refresh, "Erneut versuchen").
    QCoro::Task<> loadData();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void toggleShowAll();
    Q_INVOKABLE void closePage() { close(true); }

signals:
    void changed();

private:
    QString _seatId;
    QString _seatName;
    QString _branchId;
    BonierProtokollService *_protokoll = nullptr;
    MapService *_maps = nullptr;

    QList<BonierEntry> _entries;
    QHash<QString, QString> _seatNames;
    bool _isLoading = true;
    QString _errorText;
    bool _showAll = false;
    int _loadSerial = 0;
};
