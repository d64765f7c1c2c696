#pragma once

#include "core/dialogs/dialog_state.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The choice of a special seat: one tile per seat of the branch's special section, in the map
// data's order. Ends with the tapped seat's id, or without a result on "Abbrechen" or a tap
// beside it.
class SpecialBookingsDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the table map")
    // Maps of "id", "name", "colour" and "icon".
    Q_PROPERTY(QVariantList tiles READ tiles CONSTANT)

public:
    explicit SpecialBookingsDialogState(QVariantList tiles, QObject *parent = nullptr)
        : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/table_map/SpecialBookingsDialog.qml")), true,
                      parent),
          _tiles(std::move(tiles)) {}

    QVariantList tiles() const { return _tiles; }

    Q_INVOKABLE void choose(const QString &seatId) { close(seatId); }
    Q_INVOKABLE void cancel() { dismiss(); }

private:
    QVariantList _tiles;
};
