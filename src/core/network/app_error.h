#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

// Base of this app's own exceptions: a text for people and logs.
class AppError : public std::exception {
public:
    explicit AppError(QString message) : _message(std::move(message)), _utf8(_message.toUtf8()) {}
    const char *what() const noexcept override { return _utf8.constData(); }
    QString message() const { return _message; }

private:
    QString _message;
    QByteArray _utf8;
};

// A failure a service reports by its own text ("Failed to load catalog: 500", "Invalid response
// format", a backend "error" text), with the reply's HTTP status when a status failed it.
class ServiceError : public AppError {
public:
    explicit ServiceError(QString message, std::optional<int> replyStatus = std::nullopt)
        : AppError(std::move(message)), _replyStatus(replyStatus) {}
    std::optional<int> replyStatus() const { return _replyStatus; }

private:
    std::optional<int> _replyStatus;
};

// A limit that a service sets on a request of the plain HTTP client has passed.
class TimeoutError : public AppError {
public:
    using AppError::AppError;
};
