#pragma once

#include "core/providers/shift_closure_providers.h"
#include "core/dialogs/dialog_state.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Chooses the staff members of a new shift closure. The rows follow the branch's cached staff
// list (loading, failed, empty or one check row per member); the selection keeps the order in
// which ids were ticked. Ends with {"print": bool, "staffIds": list} on either closing button,
// and without a result on "Abbrechen" or a tap beside it. PINs never reach the view.
class CreateShiftClosureDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the shift closure screen")
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    inline static const QString printKey = QStringLiteral("print");
    inline static const QString staffIdsKey = QStringLiteral("staffIds");

    CreateShiftClosureDialogState(KeyedCache<ShiftClosureStaff> &staff, QString branchId,
                                  QStringList selection, QObject *parent = nullptr);

    QString listState() const { return _listState; }
    QVariantList rows() const { return _rows; }
    QStringList selection() const { return _selection; }

    // Ticking adds the id at the end of the selection; unticking removes it.
    Q_INVOKABLE void setChecked(const QString &staffId, bool checked);
    Q_INVOKABLE void cancel() { dismiss(); }
    Q_INVOKABLE void closeWithoutPrint() { finishWith(false); }
    Q_INVOKABLE void closeWithPrint() { finishWith(true); }

signals:
    void changed();

private:
    void rebuild();
    void finishWith(bool print);

    KeyedCache<ShiftClosureStaff> &_staff;
    QPointer<KeyedCacheSignals> _notifier; // gone with the cache: the rows stay as they were
    QString _branchId;
    QStringList _selection;
    QString _listState = QStringLiteral("loading");
    QVariantList _rows;
};
