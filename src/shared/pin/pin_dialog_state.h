#pragma once

#include "core/dialogs/dialog_state.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <chrono>

class Haptics;

// A four-digit PIN keypad that checks the entry against an expected PIN given by the caller and
// closes with true on a match. Wrong PINs are not counted: "Falsche PIN" shows and the entry
// clears after a short pause. The expected PIN and the digits never leave C++: the view only
// learns how many digits are entered.
class PinDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through StaffPinDialog or AdminPinDialog")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString prompt READ prompt CONSTANT)
    Q_PROPERTY(bool adminStyle READ adminStyle CONSTANT)
    Q_PROPERTY(int enteredCount READ enteredCount NOTIFY entryChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY entryChanged)

public:
    enum class Kind { Staff, Admin };
    static constexpr int pinLength = 4;
    static constexpr std::chrono::milliseconds defaultClearDelay{500};

    PinDialogState(Kind kind, QString expectedPin, QString title, Haptics &haptics,
                   std::chrono::milliseconds clearDelay = defaultClearDelay, QObject *parent = nullptr);

    QString title() const { return _title; }
    QString prompt() const;
    bool adminStyle() const { return _kind == Kind::Admin; }
    int enteredCount() const { return static_cast<int>(_digits.size()); }
    QString errorText() const { return _errorText; }

    // A key of the keypad: "0" to "9".
    Q_INVOKABLE void enterDigit(const QString &digit);
    Q_INVOKABLE void backspace();
    // "Abbrechen": closes with false.
    Q_INVOKABLE void cancel();

signals:
    void entryChanged();

private:
    void check();

    Kind _kind;
    QString _expectedPin;
    QString _title;
    Haptics &_haptics;
    std::chrono::milliseconds _clearDelay;
    QStringList _digits;
    QString _errorText;
};
