#include "core/services/network_printing.h"

NetworkPrinting::NetworkPrinting(const Clock &clock, QObject *parent)
    : QObject(parent), _availability(clock) {}
