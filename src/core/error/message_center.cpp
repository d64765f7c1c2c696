/*
 * Keeps the message shown in _current and the others in _queue. Public calls build an Entry and
 * pass it to showInPlace, which puts the replaced message back at the front, or to enqueue, which
 * lets it wait its turn. Either way show() is what fills _current, starts the timer and signals
 * the view. The timer and pressAction both end in dismiss(), which moves on to the next entry.
 * Code that empties _current must also stop _autoClose, or a leftover timeout would close the
 * message that follows.
 */
#include "core/error/message_center.h"

#include <algorithm>

const QColor MessageCenter::defaultSnackBarColor{0x32, 0x32, 0x32};

MessageCenter::MessageCenter(QObject *parent) : QObject(parent) {
    _autoClose.setSingleShot(true);
    connect(&_autoClose, &QTimer::timeout, this, &MessageCenter::dismiss);
}

MessageCenter::Entry MessageCenter::toastEntry(ToastType type, std::chrono::milliseconds duration) {
    const ToastStyle style = toastStyle(type);
    Entry entry;
    entry.kind = Kind::Toast;
    entry.icon = style.icon;
    entry.background = style.background;
    entry.duration = duration;
    return entry;
}

void MessageCenter::showToast(const QString &message, ToastType type, std::chrono::milliseconds duration) {
    Entry entry = toastEntry(type, duration);
    entry.message = message;
    showToastEntry(std::move(entry));
}

void MessageCenter::showToastContent(QQmlComponent *content, ToastType type, std::chrono::milliseconds duration) {
    Entry entry = toastEntry(type, duration);
    entry.customContent = content;
    showToastEntry(std::move(entry));
}

// A toast is the newest word on what staff just did: older toasts and plain snack bars are out of
// date and go. Errors and notices are not: they come back after it.
void MessageCenter::showToastEntry(Entry toast) {
    const auto outdated = [](const Entry &entry) { return !entry.error && !entry.staysUntilUsed(); };
    _queue.erase(std::remove_if(_queue.begin(), _queue.end(), outdated), _queue.end());
    // Cleared here because showInPlace would put a plain snack bar back into the queue. With a
    // timed snack bar shown and an error and a notice waiting, the toast shows next, then the
    // error, then the notice.
    if (_current && outdated(*_current)) {
        _autoClose.stop();
        _current.reset();
    }
    showInPlace(std::move(toast));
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
    entry.topic = snackBar.topic;
    // An action leaves the duration unset, whatever the caller gave; staysUntilUsed() and
    // isNotice() rest on that.
    if (!snackBar.action)
        entry.duration = snackBar.duration;
    const ToastType type = Toasts::_typeFromColor(snackBar.backgroundColor);
    entry.error = type == ToastType::Error || type == ToastType::Warning;
    return entry;
}

void MessageCenter::showSnackBar(const SnackBar &snackBar) {
    Entry entry = snackBarEntry(snackBar);
    // A timed message takes the place of a shown notice, which could otherwise hold it back for as
    // long as nobody closes it. A new notice is queued, even behind another notice.
    if (entry.error || (!entry.staysUntilUsed() && _current && _current->isNotice())) {
        showInPlace(std::move(entry));
        return;
    }
    enqueue(std::move(entry));
}

void MessageCenter::showSnackBarFirst(const SnackBar &snackBar) {
    Entry entry = snackBarEntry(snackBar);
    // Set whatever the colour says, so that a later toast does not remove the message as outdated.
    entry.error = true;
    showInPlace(std::move(entry));
}

void MessageCenter::showErrorSnackBar(const ErrorInfo &info) {
    Entry entry;
    entry.kind = Kind::ErrorSnackBar;
    entry.error = true;
    entry.title = info.title;
    entry.message = info.message;
    entry.icon = info.icon;
    entry.background = info.color;
    // The OK has no callback, which pressAction allows for; its presence gives staff a way to
    // close a message that has no timer.
    if (info.isRetryable)
        entry.duration = errorSnackBarDuration;
    else
        entry.action = SnackBarAction{QStringLiteral("OK"), {}};
    showInPlace(std::move(entry));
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

void MessageCenter::withdraw(const QString &topic) {
    if (topic.isEmpty())
        return;
    // Read before dropTopicOf, which resets _current on a match. The otherwise blank entry below
    // only carries the topic to that method.
    const bool shown = _current && _current->topic == topic;
    Entry settled;
    settled.topic = topic;
    dropTopicOf(settled);
    if (!shown)
        return;
    ++_serial;
    if (_queue.empty())
        emit currentChanged();
    else
        showNext();
}

bool MessageCenter::holds(const QString &topic) const {
    if (topic.isEmpty())
        return false;
    if (_current && _current->topic == topic)
        return true;
    return std::any_of(_queue.cbegin(), _queue.cend(), [&topic](const Entry &entry) { return entry.topic == topic; });
}

void MessageCenter::dismiss() {
    if (!_current)
        return;
    _autoClose.stop();
    _current.reset();
    // show() raises the serial again, so it grows by two when another message follows and by one
    // when none does; the signal is sent once in both cases.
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
    // Copied, because dismiss() clears or replaces _current and the action would go with it.
    const std::optional<SnackBarAction> action = _current->action;
    dismiss();
    // Run it after closing: the action may show a message of its own.
    if (action && action->onPressed)
        action->onPressed();
}

void MessageCenter::dropTopicOf(const Entry &entry) {
    if (entry.topic.isEmpty())
        return;
    const auto sameTopic = [&entry](const Entry &other) { return other.topic == entry.topic; };
    _queue.erase(std::remove_if(_queue.begin(), _queue.end(), sameTopic), _queue.end());
    if (_current && sameTopic(*_current)) {
        _autoClose.stop();
        _current.reset();
    }
}

void MessageCenter::showInPlace(Entry entry) {
    // Comes first, so that a shown message of the same topic is removed and not put back to
    // reappear after its successor.
    dropTopicOf(entry);
    _autoClose.stop();
    // Messages put back form a stack: with notice N shown, error A and then error B leave A, N in
    // the queue, so closing B brings A and then N.
    if (_current && _current->kind != Kind::Toast) {
        _current->shownBefore = true;
        _queue.push_front(std::move(*_current));
    }
    _current.reset();
    show(std::move(entry));
}

void MessageCenter::enqueue(Entry entry) {
    dropTopicOf(entry);
    // Also true when dropTopicOf has just removed the shown message; the new one then takes over
    // at once, ahead of those waiting.
    if (!_current) {
        show(std::move(entry));
        return;
    }
    // A snack bar that closes by itself never waits behind one that stays until used.
    auto place = _queue.end();
    // With T1 (timed) and N (stays) waiting, a timed T2 goes between them: T1, T2, N. If nothing
    // waiting stays until used, find_if returns the end.
    if (!entry.staysUntilUsed())
        place = std::find_if(_queue.begin(), _queue.end(), [](const Entry &waiting) { return waiting.staysUntilUsed(); });
    _queue.insert(place, std::move(entry));
}

void MessageCenter::showNext() {
    // The queue must not be empty, since front() would be undefined; dismiss() and withdraw()
    // check this before they call.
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
    // A snack bar's own view wins over its text when it has both.
    if (!snackBar.content && !snackBar.text.isEmpty())
        messages.showToast(snackBar.text, type, snackBar.duration);
    else
        messages.showToastContent(snackBar.content, type, snackBar.duration);
}
