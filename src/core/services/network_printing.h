#pragma once

#include "core/services/printer_availability_cache.h"
#include "core/services/printing/receipt_logo_cache.h"

#include <QObject>
#include <chrono>
#include <optional>

class Clock;
class QNetworkAccessManager;

struct PrinterTransportSettings {
    // After the last byte is out, the connection stays open this long before it is closed, so
    // the printer has taken the job before its peer goes away.
    std::chrono::milliseconds tcpSettleDelay = std::chrono::milliseconds(500);
    // A printer that accepts the connection but stops reading must not hold a job for ever:
    // writing and closing may take the job's time-out plus the bytes at this slow rate.
    qint64 tcpSlowestBytesPerSecond = 9600;
    // Connection limit of the ePOS-Print HTTPS client.
    std::chrono::milliseconds httpsConnectTimeout = std::chrono::seconds(6);
    // ePOS-Print goes to the printer's default HTTPS port. Tests point it at their fake printer.
    std::optional<quint16> eposPortForTests;
    // The company logo of a receipt is fetched for every receipt; a slow backend must not hold
    // the receipt back for long.
    std::chrono::milliseconds logoTimeout = std::chrono::seconds(10);
};

// What every network print job shares for the whole run: the printer availability cache, the
// transport settings, the client that fetches receipt logos and the logos it fetched. Owned by
// AppServices; each PrinterService refers to it.
class NetworkPrinting : public QObject {
    Q_OBJECT
public:
    explicit NetworkPrinting(const Clock &clock, QObject *parent = nullptr);

    PrinterAvailabilityCache &availability() { return _availability; }
    PrinterTransportSettings &transport() { return _transport; }
    // Carries no headers of the backend client: the logo is fetched without the bearer token.
    QNetworkAccessManager &logoNetwork();
    // Receipt logos ready for the printer, for the run; cleared on a change of server.
    ReceiptLogoCache &logoCache() { return _logoCache; }

    // A job to the printer has ended: stamped into the availability cache, and a failure told.
    void jobEnded(const PrinterEndpoint &printer, bool printed);

signals:
    // A network printer did not take a job. The address may be one the backend no longer names,
    // so whoever keeps printer addresses from the backend reads them anew.
    void printFailed();

private:
    QNetworkAccessManager *_logoNetwork = nullptr;
    PrinterAvailabilityCache _availability;
    PrinterTransportSettings _transport;
    ReceiptLogoCache _logoCache;
};
