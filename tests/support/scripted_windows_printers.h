#pragma once

#include "core/services/printing/windows_printer_lookup.h"
#include "fake_process_runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// PowerShell on a Windows station with exactly these receipt printers installed (all on USB001):
// the listing, the lookup by name and the port query answer as the real tools would.
inline void scriptWindowsPrinters(FakeProcessRunner &runner, const QStringList &installed) {
    runner.setHandler(QStringLiteral("powershell"), [installed](const ProcessRequest &request) {
        const QString script = request.arguments.value(2);
        if (script.startsWith(QStringLiteral("Get-Printer | Select-Object"))) {
            QJsonArray list;
            for (const QString &name : installed)
                list.append(QJsonObject{{"Name", name}, {"PortName", "USB001"},
                                        {"DriverName", "EPSON TM-m30 Receipt"}, {"PrinterStatus", 0}});
            return processResult(0, QJsonDocument(list).toJson(QJsonDocument::Compact));
        }
        const QString name = request.environment.value(WindowsPrinterLookup::nameVariable);
        if (!installed.contains(name))
            return processResult(1, {}, "not found");
        if (script == WindowsPrinterLookup::portNameScript())
            return processResult(0, "USB001\r\n");
        return processResult(0, "{\"PrinterStatus\":0}");
    });
}
