#pragma once

#include "core/dialogs/dialog_state.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

// Opens dialogs and lets C++ await their results; one QML host (DialogHost.qml) shows whatever
// is open, top-most last. Tests answer a dialog through its state object, without clicking.
class DialogService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppServices")
    Q_PROPERTY(QList<QObject *> openDialogs READ openDialogObjects NOTIFY openDialogsChanged)

public:
    explicit DialogService(QObject *parent = nullptr) : QObject(parent) {}
    // Open dialogs end without a result; their callers go on as after a dismissal.
    ~DialogService() override;

    // Shows the dialog and waits until it ends: its result, or nullopt when it ended without one.
    // The dialog is already gone from the open list when the result arrives.
    QCoro::Task<std::optional<QVariant>> open(std::unique_ptr<DialogState> dialog);

    QList<DialogState *> openDialogs() const { return _open; }
    DialogState *top() const { return _open.isEmpty() ? nullptr : _open.last(); }
    template <typename T> T *top() const { return qobject_cast<T *>(top()); }

signals:
    void openDialogsChanged();
    void opened(DialogState *dialog);

private:
    QList<QObject *> openDialogObjects() const;
    QList<DialogState *> _open;
};
