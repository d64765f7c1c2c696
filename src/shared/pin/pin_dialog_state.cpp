/*
 * Collects the digits of the keypad and checks them by itself at the fourth. A match closes the
 * dialog with true; a mismatch shows the error and starts a timer that empties the entry. During
 * that pause the full entry refuses further digits, while backspace and cancel still work.
 */
#include "shared/pin/pin_dialog_state.h"

#include "core/platform/haptics.h"
#include "shared/pin/pin_match.h"

#include <QTimer>

PinDialogState::PinDialogState(Kind kind, QString expectedPin, QString title, Haptics &haptics,
                               std::chrono::milliseconds clearDelay, QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/shared/pin/PinDialog.qml")), false, parent),
      _kind(kind), _expectedPin(std::move(expectedPin)), _title(std::move(title)), _haptics(haptics),
      _clearDelay(clearDelay) {}

QString PinDialogState::prompt() const {
    return _kind == Kind::Admin ? QStringLiteral("Bitte geben Sie die Admin-PIN ein")
                                : QStringLiteral("Bitte PIN eingeben");
}

void PinDialogState::enterDigit(const QString &digit) {
    if (isClosed() || _digits.size() >= pinLength)
        return;
    // `isDigit` also accepts the digits of other scripts, such as Arabic-Indic ones; the
    // comparison with '9' leaves only "0" to "9".
    if (digit.size() != 1 || !digit.at(0).isDigit() || digit.at(0).unicode() > '9')
        return;
    _haptics.lightImpact();
    _digits.append(digit);
    _errorText.clear();
    emit entryChanged();
    // The fourth digit is announced before the check, which may close the dialog.
    if (_digits.size() == pinLength)
        check();
}

void PinDialogState::backspace() {
    if (isClosed() || _digits.isEmpty())
        return;
    _haptics.lightImpact();
    _digits.removeLast();
    _errorText.clear();
    emit entryChanged();
}

void PinDialogState::cancel() { close(false); }

void PinDialogState::check() {
    if (pinMatches(_digits.join(QString()), _expectedPin)) {
        close(true);
        return;
    }
    _haptics.heavyImpact();
    _errorText = QStringLiteral("Falsche PIN");
    emit entryChanged();
    // Each failed check clears whatever has been entered when its pause ends.
    QTimer::singleShot(_clearDelay, this, [this] {
        // The dialog may have been cancelled during the pause. Being bound to `this`, the timer
        // does not fire once the state is destroyed.
        if (isClosed())
            return;
        _digits.clear();
        _errorText.clear();
        emit entryChanged();
    });
}
