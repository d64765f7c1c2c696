#include "core/utils/log.h"

#include <QList>
#include <cstdio>

namespace {

// Only long secrets are masked: the API token, session and service access tokens. A short value
// (a PIN, a six-digit terminal password) also occurs in ordinary text, and masking "2026" turned
// "Clocked in at 2026-12-14" into "***-12-14"; such values are never handed to the log instead.
constexpr qsizetype minimumSecretLength = 16;

QStringList &secrets() {
    static QStringList list;
    return list;
}

Log::Sink &sink() {
    static Log::Sink current;
    return current;
}

QString masked(QString text) {
    for (const QString &secret : secrets()) {
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    }
    return text;
}

} // namespace

namespace Log {

void raw(const QString &text) {
    const QString safe = masked(text);
    if (sink()) {
        sink()(safe);
        return;
    }
    std::fprintf(stderr, "%s\n", safe.toUtf8().constData());
    std::fflush(stderr);
}

void line(const QString &component, const QString &message) {
    raw(QLatin1Char('[') + component + QStringLiteral("] ") + message);
}

void registerSecret(const QString &secret) {
    if (secret.trimmed().size() >= minimumSecretLength && !secrets().contains(secret))
        secrets().append(secret);
}

void forgetSecrets() { secrets().clear(); }

void setSink(Sink newSink) { sink() = std::move(newSink); }

} // namespace Log

LogCapture::LogCapture() {
    Log::setSink([this](const QString &text) { _lines.append(text); });
}

LogCapture::~LogCapture() { Log::setSink({}); }

bool LogCapture::contains(const QString &fragment) const {
    for (const QString &l : _lines) {
        if (l.contains(fragment))
            return true;
    }
    return false;
}
