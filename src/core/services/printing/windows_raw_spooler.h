#pragma once

#include "core/services/printing/raw_spooler.h"

// The Windows print spooler, called synchronously on the UI thread.
class WindowsRawSpooler final : public RawSpooler {
public:
    QCoro::Task<bool> printRaw(QString printerName, QByteArray bytes, QString jobFile) override;
};
