/*
 * Sorts a line to bar or kitchen by its VAT rate and copes with a missing catalogue or product.
 * The product found feeds the choice of rate, and that rate feeds the routing rule.
 */
#include "core/services/printing/slip_station.h"

namespace SlipStation {

const Product *productOf(const CatalogueData *catalogue, const QString &productId) {
    return catalogue ? catalogue->productById(productId) : nullptr;
}

double sortingRate(const Product *product, double lineRate) { return product ? product->tax : lineRate; }

bool isDepositArticle(const Product *product) { return product && product->isDepositArticle; }

// The comparisons are exact, so 13 goes to the kitchen under barAtTwentyPercent but to the bar
// under the other routing.
Station stationOf(double rate, Routing routing) {
    if (routing == Routing::barAtTwentyPercent)
        return rate == 20.0 ? Station::bar : Station::kitchen;
    return rate == 10.0 ? Station::kitchen : Station::bar;
}

} // namespace SlipStation
