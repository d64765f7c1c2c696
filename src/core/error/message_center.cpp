#include "core/error/message_center.h"

const QColor MessageCenter::defaultSnackBarColor{0x32, 0x32, 0x32};

MessageCenter::MessageCenter(QObject *parent) : QObject(parent) {
    _autoClose.setSingleShot(true);
    connect(&_autoClose, &QTimer::timeout, this, &MessageCenter::dismiss);
}

void MessageCenter::showToast(const QString &message, ToastType type, std::chrono::milliseconds duration) {
    const ToastStyle style = toastStyle(type);
    Entry entry;
    entry.kind = Kind::Toast;
    entry.message = message;
    entry.icon = style.icon;
    entry.background = style.background;
    entry.duration = duration;
    showToastEntry(std::move(entry));
}

void MessageCenter::showToastContent(QQmlComponent *content, ToastType type, std::chrono::milliseconds duration) {
    const ToastStyle style = toastStyle(type);
    Entry entry;
    entry.kind = Kind::Toast;
    entry.icon = style.icon;
    entry.background = style.background;
    entry.customContent = content;
    entry.duration = duration;
    showToastEntry(std::move(entry));
}

void MessageCenter::showToastEntry(Entry entry) {
    // A message that stays until staff use or close it (a slip that did not print, a guest's QR
    // order) is not lost to a passing toast: it waits behind it. Messages that close by
    // themselves go.
    std::deque<Entry> staying;
    if (_current && !_current->duration && _current->kind != Kind::Toast)
        staying.push_back(std::move(*_current));
    for (Entry &waiting : _queue) {
        if (!waiting.duration)
            staying.push_back(std::move(waiting));
    }
    clear();
    _queue = std::move(staying);
    show(std::move(entry));
}

MessageCenter::Entry MessageCenter::snackBarEntry(const SnackBar &snackBar) {
    Entry entry;
    entry.kind = Kind::SnackBar;
    entry.title = snackBar.title;
    entry.message = snackBar.text;
    entry.icon = snackBar.icon;
    entry.customContent = snackBar.content;
    entry.background = snackBar.backgroundColor.value_or(defaultSnackBarColor);
    entry.action = snackBar.action;
    if (!snackBar.action)
        entry.duration = snackBar.duration;
    return entry;
}

void MessageCenter::showSnackBar(const SnackBar &snackBar) { enqueue(snackBarEntry(snackBar)); }

void MessageCenter::showSnackBarFirst(const SnackBar &snackBar) {
    _autoClose.stop();
    if (_current && _current->kind != Kind::Toast)
        _queue.push_front(std::move(*_current));
    _current.reset();
    show(snackBarEntry(snackBar));
}

void MessageCenter::showErrorSnackBar(const ErrorInfo &info) {
    Entry entry;
    entry.kind = Kind::ErrorSnackBar;
    entry.title = info.title;
    entry.message = info.message;
    entry.icon = info.icon;
    entry.background = info.color;
    if (info.isRetryable)
        entry.duration = errorSnackBarDuration;
    else
        entry.action = SnackBarAction{QStringLiteral("OK"), {}};
    enqueue(std::move(entry));
}

void MessageCenter::clear() {
    _queue.clear();
    _autoClose.stop();
    if (_current) {
        _current.reset();
        ++_serial;
        emit currentChanged();
    }
}

void MessageCenter::dismiss() {
    if (!_current)
        return;
    _autoClose.stop();
    _current.reset();
    ++_serial;
    if (_queue.empty()) {
        emit currentChanged();
        return;
    }
    showNext();
}

void MessageCenter::pressAction() {
    if (!_current)
        return;
    const std::optional<SnackBarAction> action = _current->action;
    dismiss();
    // Run it after closing: the action may show a message of its own.
    if (action && action->onPressed)
        action->onPressed();
}

void MessageCenter::enqueue(Entry entry) {
    if (_current) {
        _queue.push_back(std::move(entry));
        return;
    }
    show(std::move(entry));
}

void MessageCenter::showNext() {
    Entry next = std::move(_queue.front());
    _queue.pop_front();
    show(std::move(next));
}

void MessageCenter::show(Entry entry) {
    _current = std::move(entry);
    ++_serial;
    if (_current->duration)
        _autoClose.start(*_current->duration);
    emit currentChanged();
}

void showAppToast(MessageCenter &messages, const QString &message, ToastType type) {
    messages.showToast(message, type);
}

void showAppToastFromSnackBar(MessageCenter &messages, const SnackBar &snackBar) {
    const ToastType type = Toasts::_typeFromColor(snackBar.backgroundColor);
    if (!snackBar.content && !snackBar.text.isEmpty())
        messages.showToast(snackBar.text, type, snackBar.duration);
    else
        messages.showToastContent(snackBar.content, type, snackBar.duration);
}
