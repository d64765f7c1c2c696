/*
 * Sends one block of bytes to a Windows printer as a single RAW document, using spooler functions
 * looked up at run time. One overload loads the library and fills a WinspoolCalls; the other runs
 * open, start, write, end and close through such a set. A step that fails first closes whatever
 * the earlier steps opened. Standard exceptions from loading or printing are caught, logged and
 * turned into false.
 */
#include "core/services/printing/windows_raw_print_io.h"

#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QLibrary>
#include <limits>
#include <stdexcept>

namespace {

const QString windowsRawPrintIoComponent = QStringLiteral("UsbPrinter");

#if defined(Q_OS_WIN) && defined(Q_PROCESSOR_X86_32)
// The 32-bit Windows API uses stdcall, where the called function clears the stack. Calling it
// through a pointer with the default convention would leave the stack unbalanced.
#define KPOS_WINAPI __stdcall
#else
#define KPOS_WINAPI
#endif

using OpenPrinterFn = int(KPOS_WINAPI *)(const char16_t *, void **, void *);
using StartDocPrinterFn = quint32(KPOS_WINAPI *)(void *, quint32, const SpoolerDocument *);
using WritePrinterFn = int(KPOS_WINAPI *)(void *, const void *, quint32, quint32 *);
using HandleFn = int(KPOS_WINAPI *)(void *);
using GetLastErrorFn = quint32(KPOS_WINAPI *)();

const char16_t documentName[] = u"Kelvarion ESC/POS Receipt";
const char16_t rawDataType[] = u"RAW";

// A missing export becomes an exception that names the function and the library, so loadWinspool
// never returns a partly filled set. Fn must match the real signature, since the cast checks
// nothing.
template <typename Fn> Fn resolve(QLibrary &library, const char *name) {
    auto function = reinterpret_cast<Fn>(library.resolve(name));
    if (!function)
        throw std::runtime_error(QStringLiteral("%1 not found in %2: %3")
                                     .arg(QString::fromLatin1(name), library.fileName(),
                                          library.errorString())
                                     .toStdString());
    return function;
}

// Looked up only when a failure is reported; 0 when the lookup itself fails.
quint32 systemLastError() {
    QLibrary kernel(QStringLiteral("kernel32.dll"));
    auto getLastError = reinterpret_cast<GetLastErrorFn>(kernel.resolve("GetLastError"));
    return getLastError ? getLastError() : 0;
}

// The lambdas hold plain function pointers into the library, so it must stay loaded for as long as
// the returned calls are used.
WinspoolCalls loadWinspool(QLibrary &library) {
    if (!library.load())
        throw std::runtime_error(
            QStringLiteral("winspool.drv could not be loaded: %1").arg(library.errorString()).toStdString());
    const auto open = resolve<OpenPrinterFn>(library, "OpenPrinterW");
    const auto close = resolve<HandleFn>(library, "ClosePrinter");
    const auto startDoc = resolve<StartDocPrinterFn>(library, "StartDocPrinterW");
    const auto endDoc = resolve<HandleFn>(library, "EndDocPrinter");
    const auto write = resolve<WritePrinterFn>(library, "WritePrinter");

    WinspoolCalls calls;
    calls.openPrinter = [open](const char16_t *name, void **handle) { return open(name, handle, nullptr); };
    calls.startDocument = [startDoc](void *handle, const SpoolerDocument *document) {
        return startDoc(handle, 1, document); // information level 1: DOC_INFO_1
    };
    calls.writePrinter = [write](void *handle, const void *data, quint32 length, quint32 *written) {
        return write(handle, data, length, written);
    };
    calls.endDocument = [endDoc](void *handle) { return endDoc(handle); };
    calls.closePrinter = [close](void *handle) { return close(handle); };
    calls.lastError = systemLastError;
    return calls;
}

} // namespace

bool printWindowsRaw(const WinspoolCalls &calls, const QString &printerName, const QByteArray &bytes) {
    try {
        if (bytes.size() > qsizetype(std::numeric_limits<quint32>::max()))
            throw std::length_error("job larger than the spooler takes in one write");
        const auto length = quint32(bytes.size());
        const QString name = printerName; // utf16() of a QString is zero-terminated
        SpoolerDocument document;
        document.documentName = documentName;
        // A null output file sends the document to the printer itself, and the RAW type has the
        // spooler pass the bytes on without rendering them.
        document.outputFile = nullptr;
        document.dataType = rawDataType;
        void *handle = nullptr;
        quint32 written = 0;

        // These calls report failure as 0. Nothing is open yet at this point, so this path has
        // nothing to close.
        if (calls.openPrinter(reinterpret_cast<const char16_t *>(name.utf16()), &handle) == 0) {
            Log::line(windowsRawPrintIoComponent, QStringLiteral("❌ OpenPrinterW failed: %1").arg(calls.lastError()));
            return false;
        }
        if (calls.startDocument(handle, &document) == 0) {
            // The error code is read before closePrinter runs, because a further system call may
            // overwrite it.
            Log::line(windowsRawPrintIoComponent, QStringLiteral("❌ StartDocPrinterW failed: %1").arg(calls.lastError()));
            calls.closePrinter(handle);
            return false;
        }
        if (calls.writePrinter(handle, bytes.constData(), length, &written) == 0) {
            Log::line(windowsRawPrintIoComponent, QStringLiteral("❌ WritePrinter failed: %1").arg(calls.lastError()));
            // The document was started, so it is ended before its printer handle is closed, in the
            // reverse order of opening.
            calls.endDocument(handle);
            calls.closePrinter(handle);
            return false;
        }
        Log::line(windowsRawPrintIoComponent, QStringLiteral("Native RAW written bytes: %1/%2").arg(written).arg(length));
        // A write that succeeds may still report fewer bytes than asked: 500 of 512 gives false,
        // though the document is ended and the printer closed as usual.
        const bool complete = written == length;
        calls.endDocument(handle);
        calls.closePrinter(handle);
        return complete;
    } catch (const std::exception &error) {
        Log::line(windowsRawPrintIoComponent, QStringLiteral("❌ Native RAW print error: %1").arg(exceptionText(error)));
        return false;
    }
}

// The library object is declared outside the try block so that it outlives the calls taken from
// it. When loading fails, the job ends before a printer is opened.
bool printWindowsRaw(const QString &printerName, const QByteArray &bytes) {
    QLibrary winspool(QStringLiteral("winspool.drv"));
    WinspoolCalls calls;
    try {
        calls = loadWinspool(winspool);
    } catch (const std::exception &error) {
        Log::line(windowsRawPrintIoComponent, QStringLiteral("❌ Native RAW print error: %1").arg(exceptionText(error)));
        return false;
    }
    return printWindowsRaw(calls, printerName, bytes);
}
