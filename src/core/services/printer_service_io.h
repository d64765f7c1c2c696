#pragma once

#include "core/services/network_printing.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>

// The two ways a finished ESC/POS job reaches a network printer. Both give true only when the
// printer took the job, log every failure and never throw. They know nothing of layouts.

// Raw TCP (port 9100 on most printers): connect within `timeout`, write everything, let the
// printer take it, close.
QCoro::Task<bool> sendToPrinterViaTcp(QString host, int port, QByteArray bytes,
                                      std::chrono::milliseconds timeout,
                                      PrinterTransportSettings settings = {});

// ePOS-Print: the job as hex text in a SOAP envelope, posted over HTTPS to the printer's default
// port. Each of the three waits (connection, response, body) is limited by `timeout`.
QCoro::Task<bool> sendToPrinterViaEposPrintHttps(QString host, QByteArray bytes,
                                                 std::chrono::milliseconds timeout,
                                                 PrinterTransportSettings settings = {});

// Two uppercase hex digits per byte, no separators: 1B 40 -> "1B40".
QString bytesToHex(const QByteArray &bytes);
// The request body of one ePOS-Print job, one line, UTF-8.
QByteArray eposPrintEnvelope(const QByteArray &bytes);
// "https://<host>/cgi-bin/epos/service.cgi?devid=local_printer&timeout=10000"; invalid when the
// host is not a host name or address.
QUrl eposPrintUrl(const QString &host, std::optional<quint16> portForTests = std::nullopt);

// Whether a printer's self-signed certificate may be accepted: "localhost", or a literal private,
// loopback or link-local address (10/8, 172.16/12, 192.168/16, 127/8, 169.254/16, ::1, fe80::/10).
// Host names are never looked up, so a name can never qualify.
bool isPrivateIp(const QString &host);
