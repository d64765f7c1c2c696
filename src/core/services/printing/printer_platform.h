#pragma once

#include <QtGlobal>

// Which system tools manage the installed printers: Windows (PowerShell, WMIC, the command
// processor and winspool) or CUPS (lpstat and lp).
enum class PrinterPlatform { Windows, Cups };

constexpr PrinterPlatform buildPrinterPlatform() {
#ifdef Q_OS_WIN
    return PrinterPlatform::Windows;
#else
    return PrinterPlatform::Cups;
#endif
}
