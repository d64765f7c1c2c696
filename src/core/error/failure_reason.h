#pragma once

#include <QString>
#include <exception>

// The German reason staff read for a failure whose own text is technical: a request the server
// redirected elsewhere (a redirect is never followed), a reply that cannot be read (not JSON,
// nested too deep, too large), a record of a reply that lacks a value or carries a wrong one.
// Empty for every other failure, whose own text stays. The technical text is for the log, which
// the place that caught the failure writes.
//
// `notDone`: what the failed action certainly did not do ("es wurde kein Bon gedruckt"), said
// after a failure that proves the request was not carried out (a redirect).
QString failureReason(const std::exception &failure, const QString &notDone = {});

// A status that sends the client to another address (301, 302, 303, 307, 308).
bool isRedirectStatus(int status);
