#pragma once

#include "core/models/seat.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class PlainHttpClient;

// Opening a pre-order from the list: the backend copies its items into the cart of its table
// seat or customer ("/api/pos/pre-orders/load-to-cart"), the till waits briefly until that cart
// can be read, and order entry opens there. No failure reaches the user; the console says what
// went wrong and order entry opens all the same.
namespace PreOrderCartLoad {

struct Options {
    std::chrono::milliseconds pollDelay{300};
    int maxPolls = 10;
};

// Completed and cancelled pre-orders only show their details.
bool isClosed(const Seat &seat);
// There is a pre-order and a seat or customer to load it into.
bool canLoad(const Seat &seat);
// Order entry for the pre-order's table seat (one leading "/seat/" taken off), else for its
// customer ("customer-" and the id with its first "/customer/" taken out); none for neither.
std::optional<QString> orderLocation(const QString &branchId, const Seat &seat);

// {"preOrderId", "branchId"}, in that order.
QByteArray requestBody(const QString &preOrderId, const QString &branchId);

// The load and the polls for the filled cart. Never throws: every failure is logged
// ("[PreOrder] Failed to load to cart: <body>", "[PreOrder] Error loading to cart: <error>").
// The polls stop early once `stillWanted` says nobody waits for the cart any more.
QCoro::Task<> load(PlainHttpClient &http, QString preOrderId, QString branchId, Options options,
                   std::function<bool()> stillWanted);

// The pre-orders whose load is running in this process: a second tap, also from a map screen
// opened anew meanwhile, must not copy the same pre-order into a cart twice.
bool beginLoad(const QString &preOrderId); // false while that pre-order is loading
void endLoad(const QString &preOrderId);

} // namespace PreOrderCartLoad
