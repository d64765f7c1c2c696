#pragma once

#include "core/services/printing/raw_spooler.h"

// The Windows print spooler, called synchronously on the UI thread. A job counts as printed when
// the spooler has taken all its bytes: the job is not followed further, so one that waits in
// the spooler (printer off, out of paper) still counts as printed.
class WindowsRawSpooler final : public RawSpooler {
public:
    QCoro::Task<SpoolerVerdict> printRaw(QString printerName, QByteArray bytes, QString jobFile,
                                         std::shared_ptr<SpoolerWait> job) override;
};
