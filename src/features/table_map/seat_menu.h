#pragma once

#include "core/models/map_data.h"
#include "core/dialogs/dialog_state.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The seat menu of an occupied table: a bottom sheet with the table's name and open amount and
// four entries. It ends with the chosen entry's action ("transfer", "log", "pay", "delete"), or
// without a result when the sheet is closed beside its entries.
namespace SeatMenu {

inline const QString transfer = QStringLiteral("transfer");
inline const QString log = QStringLiteral("log");
inline const QString pay = QStringLiteral("pay");
inline const QString remove = QStringLiteral("delete");

struct Values {
    QString title;      // "Tisch 12"
    QString amountText; // "€ 7.50"
    QString payText;    // "Bezahlen (€ 7.50)"
};

// The menu's texts for a seat of the map data it was opened from. The amount is the seat's
// active cart (the one that makes it occupied): an earlier completed cart of the same seat must
// not show € 0.00 for a table with an open bill.
Values values(const Seat &seat, const MapData &data);

// "/checkout/<branch>/user/<seat>/<seat>", the seat without one leading "/seat/" in both slots.
QString checkoutLocation(const QString &branchId, const QString &seatId);

// "Warenkorb löschen?"'s question.
QString deleteQuestion(const QString &seatName);

} // namespace SeatMenu

class SeatMenuState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the table map")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString amountText READ amountText CONSTANT)
    Q_PROPERTY(QString payText READ payText CONSTANT)

public:
    explicit SeatMenuState(SeatMenu::Values values, QObject *parent = nullptr)
        : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/table_map/SeatMenuSheet.qml")), true, parent),
          _values(std::move(values)) {}

    QString title() const { return _values.title; }
    QString amountText() const { return _values.amountText; }
    QString payText() const { return _values.payText; }

    Q_INVOKABLE void choose(const QString &action) { close(action); }

private:
    SeatMenu::Values _values;
};
