#pragma once

#include "core/models/catalogue_data.h"

#include <QString>

// Which station's slip a line goes on. A line is sorted by its product's VAT rate, else by its
// own; the two slip paths sort differently and each names its rule: the order screen's sends put
// exactly 20 % on the bar and every other rate on the kitchen, while after payment only exactly
// 10 % goes to the kitchen and every other rate to the bar.
namespace SlipStation {

enum class Station { kitchen, bar };

enum class Routing {
    barAtTwentyPercent,  // order entry: drinks are the 20 % lines
    kitchenAtTenPercent, // after payment: food is the 10 % lines
};

// The line's product; none without a catalogue or when the catalogue lacks it.
const Product *productOf(const CatalogueData *catalogue, const QString &productId);
// The rate a line is sorted by: its product's, else the line's own.
double sortingRate(const Product *product, double lineRate);
// Deposit articles never go on a slip of a send.
bool isDepositArticle(const Product *product);
Station stationOf(double rate, Routing routing);

} // namespace SlipStation
