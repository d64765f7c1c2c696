#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The debug console: one line per event, "[Component] message". There is no log file and there
// are no levels. Registered long secrets (the API token, session and service access tokens) are
// masked in every line, so a careless message can never print one. Short secrets (PINs, terminal
// passwords) would mask ordinary text such as a date: they are never handed to the log at all.
namespace Log {

void line(const QString &component, const QString &message);
// For lines that carry no component prefix of ours (e.g. the router's "ROUTER: ..." lines).
void raw(const QString &text);

void registerSecret(const QString &secret);
void forgetSecrets();

// Tests install a sink to read what the console would have shown.
using Sink = std::function<void(const QString &)>;
void setSink(Sink sink);

} // namespace Log

// Collects every console line while it lives (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const { return _lines; }
    bool contains(const QString &fragment) const;
    void clear() { _lines.clear(); }

private:
    QStringList _lines;
};
