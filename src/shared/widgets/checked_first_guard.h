#pragma once

#include <QCoroTask>
#include <QString>

class DialogService;

// A send-once form whose last request had an unknown outcome that nothing can read back (an
// expense, a percentage voucher, a special booking): it may have been booked. The next send
// waits until staff confirm that they checked, so a second tap never books the same thing twice
// by accident.
class CheckedFirstGuard {
public:
    // `what`: the form's own words for what may have been booked ("die Ausgabe").
    explicit CheckedFirstGuard(QString what) : _what(std::move(what)) {}

    void arm() { _armed = true; }
    void clear() { _armed = false; }
    bool armed() const { return _armed; }

    const QString &what() const { return _what; }

    // Asks staff whether they checked; true only for "Geprüft, erneut senden". Static: the form
    // may be gone when the answer comes, so the caller checks that and clears its guard.
    static QCoro::Task<bool> askChecked(DialogService &dialogs, QString what);

    static QString questionText(const QString &what);

private:
    QString _what;
    bool _armed = false;
};
