#pragma once

#include "core/platform/sunmi_printer.h"

#include <QStringList>

// A Sunmi built-in printer for tests: records every call in order and can refuse one.
//   "text[] Mitarbeiter: Anna"          a text call without a style
//   "text[26 left bold] 2x Schnitzel"   a text call with font size, alignment and emphasis
//   "wrap 1", "separator", "qr[4 H] data", "cut"
class RecordingSunmiPrinter : public SunmiPrinter {
public:
    bool isAvailable() const override { return true; }
    QCoro::Task<> printText(QString text, std::optional<SunmiTextStyle> style) override;
    QCoro::Task<> lineWrap(int lines) override;
    QCoro::Task<> printSeparatorLine() override;
    QCoro::Task<> printQrCode(QString data, int moduleSize, SunmiQrErrorLevel level) override;
    QCoro::Task<> cutPaper() override;

    QStringList calls() const { return _calls; }
    // The text calls only, as printed (without style marks).
    QStringList texts() const;
    // The call with this index (0 = first) throws "paper out"; earlier calls are recorded.
    void refuseCall(int index) { _refuseAt = index; }

private:
    void record(const QString &call);

    QStringList _calls;
    int _refuseAt = -1;
};
