#pragma once

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The C++ side of one dialog: its data and logic, and the QML view that shows it. The view gets
// this object as its `dialog` property. The dialog ends by close() with a result, or without one.
class DialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that opens the dialog")
    Q_PROPERTY(QUrl view READ view CONSTANT)
    Q_PROPERTY(bool barrierDismissible READ barrierDismissible CONSTANT)

public:
    explicit DialogState(QUrl view, bool barrierDismissible = false, QObject *parent = nullptr)
        : QObject(parent), _view(std::move(view)), _barrierDismissible(barrierDismissible) {}

    QUrl view() const { return _view; }
    bool barrierDismissible() const { return _barrierDismissible; }
    bool isClosed() const { return _closed; }

    // Ends the dialog with a result (the first call wins).
    void close(QVariant result) { finish(std::move(result)); }
    // Ends the dialog without a result (a tap outside where allowed, the window closing).
    Q_INVOKABLE void dismiss() { finish(std::nullopt); }

signals:
    void closed(std::optional<QVariant> result);

private:
    void finish(std::optional<QVariant> result) {
        if (_closed)
            return;
        _closed = true;
        emit closed(result);
    }

    QUrl _view;
    bool _barrierDismissible;
    bool _closed = false;
};
