#pragma once

#include "core/error/error_info.h"
#include "core/error/snack_bar.h"
#include "core/error/toast_type.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <deque>
#include <optional>

// The app's one message area, driven from C++ and shown by one QML host (MessageArea.qml). One
// message shows at a time. A notice (a snack bar with an action that is not an error, such as a
// guest's QR order) stays until it is used or closed: anything shown meanwhile lies in its place
// and the notice comes back after it. Toasts and errors show at once: a toast replaces the toast
// or plain snack bar shown or waiting; an error never waits. Other snack bars queue behind each
// other, ahead of every notice.
class MessageCenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppServices")

    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    Q_PROPERTY(bool isToast READ isToast NOTIFY currentChanged)
    // The message shown is a notice: it lies under dialogs and drawers, the rest over them.
    Q_PROPERTY(bool isNotice READ isNotice NOTIFY currentChanged)
    Q_PROPERTY(QString title READ title NOTIFY currentChanged)
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY currentChanged)
    Q_PROPERTY(QColor background READ background NOTIFY currentChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY currentChanged)
    Q_PROPERTY(QQmlComponent *customContent READ customContent NOTIFY currentChanged)
    // Changes with every message shown, so the view can replay its entrance.
    Q_PROPERTY(int serial READ serial NOTIFY currentChanged)

public:
    enum class Kind { Toast, SnackBar, ErrorSnackBar };

    struct Entry {
        Kind kind = Kind::SnackBar;
        QString title;
        QString message;
        QString icon;
        QColor background;
        QPointer<QQmlComponent> customContent;
        std::optional<std::chrono::milliseconds> duration; // none: stays until closed
        std::optional<SnackBarAction> action;
        bool error = false;      // an error or warning: shown at once, over dialogs
        bool shownBefore = false; // put back by a message shown in its place
        QString topic;            // a newer message of the same topic replaces this one

        bool staysUntilUsed() const { return !duration.has_value(); }
        bool isNotice() const { return kind == Kind::SnackBar && !error && staysUntilUsed(); }
    };

    static constexpr std::chrono::milliseconds toastDuration{2000};
    static constexpr std::chrono::milliseconds errorSnackBarDuration{5000};
    static const QColor defaultSnackBarColor;

    explicit MessageCenter(QObject *parent = nullptr);

    void showToast(const QString &message, ToastType type, std::chrono::milliseconds duration = toastDuration);
    void showToastContent(QQmlComponent *content, ToastType type, std::chrono::milliseconds duration);
    // A snack bar in the error or warning colours counts as an error; one that closes by itself
    // never waits behind a notice.
    void showSnackBar(const SnackBar &snackBar);
    // A snack bar that must not wait (a booking whose outcome is unknown): shown at once, as an
    // error. A snack bar shown meanwhile goes back to the front of the queue and shows again
    // after it, a timed one with its whole duration; a toast shown meanwhile is dropped, as a
    // newer toast would drop it.
    void showSnackBarFirst(const SnackBar &snackBar);
    // Shown at once, like showSnackBarFirst.
    void showErrorSnackBar(const ErrorInfo &info);
    // Removes every message shown or waiting.
    void clear();
    // Removes the message of `topic`, shown or waiting, when its matter has settled (a slip that
    // printed after all); the next one waiting follows.
    void withdraw(const QString &topic);
    // A message of `topic` is shown or waiting (not closed by staff yet).
    bool holds(const QString &topic) const;

    // Closes the message shown; the next one waiting follows.
    Q_INVOKABLE void dismiss();
    // Runs the action of the message shown and closes it.
    Q_INVOKABLE void pressAction();

    const std::optional<Entry> &current() const { return _current; }
    int waiting() const { return static_cast<int>(_queue.size()); }
    bool autoCloseRunning() const { return _autoClose.isActive(); }

    bool showing() const { return _current.has_value(); }
    bool isToast() const { return _current && _current->kind == Kind::Toast; }
    bool isNotice() const { return _current && _current->isNotice(); }
    QString title() const { return _current ? _current->title : QString(); }
    QString message() const { return _current ? _current->message : QString(); }
    QString icon() const { return _current ? _current->icon : QString(); }
    QColor background() const { return _current ? _current->background : QColor(); }
    QString actionLabel() const { return _current && _current->action ? _current->action->label : QString(); }
    QQmlComponent *customContent() const { return _current ? _current->customContent.data() : nullptr; }
    int serial() const { return _serial; }

signals:
    void currentChanged();

private:
    static Entry snackBarEntry(const SnackBar &snackBar);
    static Entry toastEntry(ToastType type, std::chrono::milliseconds duration);
    void showToastEntry(Entry toast);
    // Shows `entry` now; the message it replaces comes back after it, unless it is a toast.
    void showInPlace(Entry entry);
    void enqueue(Entry entry);
    // Drops the message shown or waiting that `entry` replaces by its topic.
    void dropTopicOf(const Entry &entry);
    void showNext();
    void show(Entry entry);

    std::optional<Entry> _current;
    std::deque<Entry> _queue;
    QTimer _autoClose;
    int _serial = 0;
};

// The toast functions every screen uses.
void showAppToast(MessageCenter &messages, const QString &message, ToastType type);
// Shows a prepared snack bar as a toast: its type from the background colour, its text (or its
// own view when it has no plain text) and its duration; the action is not used.
void showAppToastFromSnackBar(MessageCenter &messages, const SnackBar &snackBar);
