#pragma once

#include <QString>

// PowerShell commands that look one installed printer up by its exact name. The name never
// becomes part of the command text: it is read from an environment variable, and compared
// with -eq (no wildcards), so quotes, semicolons or "$(...)" in a name are just characters of
// that name.
namespace WindowsPrinterLookup {

inline const QString nameVariable = QStringLiteral("KPOS_PRINTER_NAME");

// Ends with exit code 1 when no printer has that name; otherwise runs `thenCommand` on the
// printer, which the script holds in $printer.
inline QString script(const QString &thenCommand) {
    return QStringLiteral("$printer = Get-Printer | Where-Object { $_.Name -eq $env:") + nameVariable +
           QStringLiteral(" } | Select-Object -First 1; if ($null -eq $printer) { exit 1 }; ") + thenCommand;
}

inline QString statusScript() {
    return script(QStringLiteral("$printer | Select-Object -Property PrinterStatus | ConvertTo-Json -Compress"));
}

inline QString portNameScript() {
    return script(QStringLiteral("$printer | Select-Object -ExpandProperty PortName"));
}

} // namespace WindowsPrinterLookup
