#include "core/services/network_printing.h"

#include <QNetworkAccessManager>

NetworkPrinting::NetworkPrinting(const Clock &clock, QObject *parent)
    : QObject(parent), _availability(clock) {}

QNetworkAccessManager &NetworkPrinting::logoNetwork() {
    if (!_logoNetwork)
        _logoNetwork = new QNetworkAccessManager(this);
    return *_logoNetwork;
}
