#pragma once

#include "core/error/snack_bar.h"

#include <QString>
#include <exception>

class MessageCenter;

// Telling staff about a booking whose outcome its reply does not prove (see
// core/network/request_outcome.h): what may have happened and what to check.

// The screen's prefix and the hint, then on a line of its own the backend's own words
// (backendMessage), cut to a readable length, when it sent any. Never the transport's English
// text or a gateway's page.
QString outcomeUnknownText(const QString &prefix, const QString &hint, const std::exception_ptr &error);
// The backend's own words (backendMessage) on one line, cut to a readable length; "" without any.
QString readableBackendWords(const std::exception_ptr &error);

// Shown at once, before any message waiting or shown, and until staff close it ("OK"): the hint
// is long and must be read before anything is sent again. Red, like every failed booking.
void showOutcomeUnknown(MessageCenter &messages, const QString &text);
// The same with the one thing staff can do about it in place of "OK" ("Erneut einlösen").
void showOutcomeUnknown(MessageCenter &messages, const QString &text, SnackBarAction action);
// The same as the first word on a matter that the till checks later (`topic`, see
// SnackBar::topic): the check's word takes its place.
void showOutcomeUnknownAbout(MessageCenter &messages, const QString &topic, const QString &text);
