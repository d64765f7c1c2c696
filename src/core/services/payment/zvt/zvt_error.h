#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A failure at the ZVT level: a value that cannot be packed, a broken connection. The text never
// holds the value that failed (it may be the terminal password).
class ZvtError : public std::exception {
public:
    explicit ZvtError(QString message) : _message(std::move(message)), _utf8(_message.toUtf8()) {}
    const char *what() const noexcept override { return _utf8.constData(); }
    QString message() const { return _message; }

private:
    QString _message;
    QByteArray _utf8;
};

// An operation on a connection that is not open.
class ZvtStateError : public ZvtError {
public:
    ZvtStateError() : ZvtError(QStringLiteral("Bad state: ZvtSocket not connected")) {}
};
