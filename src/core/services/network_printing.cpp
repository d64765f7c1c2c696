/*
 * Creates the logo client on first use and records how each print job ended.
 */
#include "core/services/network_printing.h"

#include <QNetworkAccessManager>

NetworkPrinting::NetworkPrinting(const Clock &clock, QObject *parent)
    : QObject(parent), _availability(clock) {}

QNetworkAccessManager &NetworkPrinting::logoNetwork() {
    if (!_logoNetwork)
        _logoNetwork = new QNetworkAccessManager(this);
    return *_logoNetwork;
}

void NetworkPrinting::jobEnded(const PrinterEndpoint &printer, bool printed) {
    // Stamped before the signal goes out, so a directly connected slot already finds this outcome
    // in the cache.
    _availability.markAvailability(printer, printed);
    if (!printed)
        emit printFailed();
}
