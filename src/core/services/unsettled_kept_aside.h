#pragma once

#include "core/services/unsettled_request.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// An entry of the record of unsettled requests that its road could not read when the record was
// loaded (a field of the wrong type, a kind or state this program does not know, a damaged
// file): it leaves the record, so that no hold or re-read meets it, and is kept in a file of its
// own beside the record, as it was read, for whoever checks what it was. Its place (the table,
// the invoice, the branch's form) is not forgotten: where that can still be read, a stand-in
// entry keeps it asking "Zuerst prüfen" before the next request there.
namespace UnsettledKeptAside {

struct Unfit {
    Json asRead;                           // the entry as it stood in the file
    std::optional<UnsettledRequest> entry; // its fields, when the record could read them
    QString why;                           // what did not fit, for the console
};

// Writes the entry as read to a new file beside `recordFile`, readable by its owner only, never
// over an earlier one, named by the till's local time: "unsettled-requests.kept-aside-20261214-
// 120000-1.json". The file's path; empty when none could be written.
QString write(const QString &recordFile, const Unfit &unfit, const QDateTime &now, const QString &component);

// The stand-in of an entry kept aside in `keptAs`: its key, kind, server, place and label, asking
// first as an entry that could not be checked since `now`. None when its place cannot be read.
std::optional<UnsettledRequest> standInOf(const Unfit &unfit, const QString &keptAs, const QDateTime &now);

// How staff read it: its label, or that it had none.
QString labelOf(const Unfit &unfit);

// The message that stays after the load, naming every entry kept aside (`labels`) and those whose
// place asks first (`asking`).
QString message(const QStringList &labels, const QStringList &asking);

} // namespace UnsettledKeptAside
