#pragma once

#include "core/utils/json.h"

#include <QString>

// The postcode and town line of a receipt header from a branch record of the backend: "zip city"
// with each part trimmed, one of them alone when the other is missing or blank, "" without a
// record. A postcode sent as a number counts in its text form.
QString buildCityLine(const Json &branch);
