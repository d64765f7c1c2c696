#pragma once

#include <QCoroTask>
#include <QString>

class AppServices;

// Before the next correction of an invoice whose last one ended unchecked (its re-reads failed
// past their bound, the invoice was not in the list, or the till changed server before it was
// read): "Zuerst prüfen". The question is about the record's entry as it stands when asked; the
// answer counts only for that state.
namespace OrdersCorrectionQuestion {

// True when the next correction of the invoice may go on to its own dialog: nothing asks first,
// or staff answered "Geprüft" to the question about the entry as it still stands (which then
// ends). An entry settled meanwhile sends nothing (where it was found, it was named); one that
// changed is asked about anew; a correction on its way meanwhile says its wait.
QCoro::Task<bool> checkedFirst(AppServices &app, QString orderId);

} // namespace OrdersCorrectionQuestion
