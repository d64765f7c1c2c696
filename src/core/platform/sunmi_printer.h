#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

enum class SunmiAlignment { left, center, right };

// The style of one text call. A style given without a size prints at 24.
struct SunmiTextStyle {
    int fontSize = 24;
    SunmiAlignment alignment = SunmiAlignment::left;
    bool bold = false;

    bool operator==(const SunmiTextStyle &) const = default;
};

enum class SunmiQrErrorLevel { low, medium, quartile, high };

// A call the built-in printer refused, or a device that has none.
class SunmiPrinterError : public std::runtime_error {
public:
    explicit SunmiPrinterError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The built-in printer of a Sunmi hand-held: the few calls our layouts make of the device's own
// printer service, each awaited before the next. Each text call prints on a line of its own.
// A failed call throws SunmiPrinterError.
class SunmiPrinter {
public:
    virtual ~SunmiPrinter() = default;

    virtual bool isAvailable() const = 0;
    // Without a style the device's default look is used.
    virtual QCoro::Task<> printText(QString text, std::optional<SunmiTextStyle> style) = 0;
    virtual QCoro::Task<> lineWrap(int lines) = 0;
    virtual QCoro::Task<> printSeparatorLine() = 0;
    virtual QCoro::Task<> printQrCode(QString data, int moduleSize, SunmiQrErrorLevel level) = 0;
    virtual QCoro::Task<> cutPaper() = 0;
};

// The desktop has no built-in printer: it reports itself unavailable and refuses every call.
class UnavailableSunmiPrinter : public SunmiPrinter {
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<> printText(QString text, std::optional<SunmiTextStyle> style) override;
    QCoro::Task<> lineWrap(int lines) override;
    QCoro::Task<> printSeparatorLine() override;
    QCoro::Task<> printQrCode(QString data, int moduleSize, SunmiQrErrorLevel level) override;
    QCoro::Task<> cutPaper() override;
};
