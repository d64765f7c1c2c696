#pragma once

#include <QCoroTask>
#include <QString>

class DialogService;
class Haptics;

// The keypad dialog for a staff member's POS PIN. True only after the four digits entered equal
// `posPin` exactly; false after "Abbrechen" or any other end. The caller decides beforehand
// whether a PIN is needed at all and trims it where its own rules say so.
namespace StaffPinDialog {
QCoro::Task<bool> show(DialogService &dialogs, Haptics &haptics, QString posPin, QString staffName);
}

// The same keypad for the company's admin PIN, titled "Admin-Zugang".
namespace AdminPinDialog {
QCoro::Task<bool> show(DialogService &dialogs, Haptics &haptics, QString adminPin);
}
