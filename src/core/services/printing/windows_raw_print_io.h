#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

// The spooler's DOC_INFO_1 record: three pointers to zero-terminated UTF-16 strings.
struct SpoolerDocument {
    const char16_t *documentName = nullptr;
    const char16_t *outputFile = nullptr;
    const char16_t *dataType = nullptr;
};

// The spooler calls one RAW job needs, as the job sees them. The real set comes from
// winspool.drv at run time; tests hand in stand-ins to drive every failure of the sequence.
struct WinspoolCalls {
    std::function<int(const char16_t *printerName, void **handle)> openPrinter;
    std::function<quint32(void *handle, const SpoolerDocument *document)> startDocument;
    std::function<int(void *handle, const void *data, quint32 length, quint32 *written)> writePrinter;
    std::function<int(void *handle)> endDocument;
    std::function<int(void *handle)> closePrinter;
    std::function<quint32()> lastError;
};

// One RAW document holding `bytes`, sent synchronously. True exactly when the spooler took every
// byte. Never throws; failures are logged with the system's last-error code.
bool printWindowsRaw(const WinspoolCalls &calls, const QString &printerName, const QByteArray &bytes);

// The same with the system's spooler (winspool.drv). Where there is none, the job fails and
// the reason is logged.
bool printWindowsRaw(const QString &printerName, const QByteArray &bytes);
