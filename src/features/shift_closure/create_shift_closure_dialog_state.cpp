/*
 * Turns one branch's cached staff list into dialog rows and keeps the ticked ids. A cache change
 * for this branch and a changed tick both end in rebuild(), which derives the list state and the
 * rows from the cache and the selection together.
 */
#include "features/shift_closure/create_shift_closure_dialog_state.h"

#include "features/shift_closure/shift_closure_view_model.h"

#include <QVariantMap>

CreateShiftClosureDialogState::CreateShiftClosureDialogState(KeyedCache<ShiftClosureStaff> &staff,
                                                             QString branchId,
                                                             QStringList selection, QObject *parent)
    : DialogState(QUrl(QStringLiteral(
                      "qrc:/Kelvarion/Pos/features/shift_closure/CreateShiftClosureDialog.qml")),
                  true, parent),
      _staff(staff), _notifier(staff.notifier()), _branchId(std::move(branchId)),
      _selection(std::move(selection)) {
    connect(staff.notifier(), &KeyedCacheSignals::changed, this, [this](const QString &key) {
        if (key == _branchId)
            rebuild();
    });
    // Subscribed before this call so that a change it sets off is not missed; the rebuild() after
    // it covers a list that is cached already.
    _staff.ensureLoaded(_branchId);
    rebuild();
}

void CreateShiftClosureDialogState::rebuild() {
    // `_staff` is a plain reference, so it must not be touched once the cache is gone.
    if (!_notifier)
        return;
    const AsyncValue<ShiftClosureStaff> value = _staff.peek(_branchId);
    _listState = ShiftClosureViewModel::listState(value);
    _rows = value.hasData() ? ShiftClosureViewModel::staffRows(*value.data, _selection)
                            : QVariantList();
    emit changed();
}

void CreateShiftClosureDialogState::setChecked(const QString &staffId, bool checked) {
    if (checked == _selection.contains(staffId))
        return;
    if (checked)
        _selection.append(staffId);
    else
        _selection.removeAll(staffId);
    rebuild();
}

void CreateShiftClosureDialogState::finishWith(bool print) {
    close(QVariantMap{{printKey, print}, {staffIdsKey, _selection}});
}
