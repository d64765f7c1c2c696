#pragma once

#include "core/models/catalogue_data.h"

#include <QCoroTask>

class ApiConfig;
class PlainHttpClient;

// Loads the business's whole catalogue (one request, no branch: every branch sees the same).
// Holds no address of its own: each request goes to the base address of that moment.
class CatalogueService {
public:
    CatalogueService(const ApiConfig &config, PlainHttpClient &http) : _config(config), _http(http) {}

    // Fails with "Failed to load catalog: <status>" for any status but 200, and with a read
    // error when any record of the reply does not read.
    QCoro::Task<CatalogueData> getCatalogue();

private:
    const ApiConfig &_config;
    PlainHttpClient &_http;
};
