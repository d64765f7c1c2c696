// How long the order screen needs for a tap on a big cart: the line added and the cart panel's rows
// refreshed, and the body of the save that follows (local lines converted to backend lines and
// written as JSON text).
#include "core/models/catalogue_data.h"
#include "core/services/cart_service.h"
#include "features/order/cart_editing.h"
#include "features/order/cart_line_model.h"
#include "features/order/local_cart_item.h"

#include <benchmark/benchmark.h>

namespace {
QList<LocalCartItem> bigCart(int lines) {
    QList<LocalCartItem> cart;
    for (int i = 0; i < lines; ++i) {
        LocalCartItem line;
        line.productId = QStringLiteral("p-%1").arg(i);
        line.productName = QStringLiteral("Wiener Schnitzel vom Kalb %1").arg(i);
        line.price = 24.9;
        line.quantity = 1 + i % 4;
        line.tax = 7;
        line.printedQuantity = i % 2;
        line.addedAt = QStringLiteral("2026-12-14T18:%1:00.000").arg(i % 60, 2, 10, QLatin1Char('0'));
        if (i % 3 == 0)
            line.notes = QStringLiteral("ohne Zwiebeln");
        for (int s = 0; s < i % 3; ++s) {
            Side side;
            side.id = QStringLiteral("side-%1").arg(s);
            side.name = QStringLiteral("Bratkartoffeln");
            side.price = 3.9;
            side.groupName = QStringLiteral("Beilage");
            line.sides.append(side);
        }
        cart.append(line);
    }
    return cart;
}

void BM_SaveBodyOfCart(benchmark::State &state) {
    const QList<LocalCartItem> cart = bigCart(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const QByteArray body = CartService::updateCartBody(QStringLiteral("cart-1001"), toCartItems(cart), std::nullopt);
        benchmark::DoNotOptimize(body.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveBodyOfCart)->Arg(200)->Unit(benchmark::kMicrosecond);

// A tap on a product that is not in the cart yet: one new line appended, then every row of the
// panel recomputed and the new one inserted. The line is taken off again outside the timing.
void BM_AddProductAndRefreshPanel(benchmark::State &state) {
    QList<LocalCartItem> cart = bigCart(static_cast<int>(state.range(0)));
    auto catalogue = std::make_shared<CatalogueData>();
    for (int i = 0; i < state.range(0) + 50; ++i) {
        Product product;
        product.id = QStringLiteral("p-%1").arg(i);
        product.name = QStringLiteral("Wiener Schnitzel vom Kalb %1").arg(i);
        product.shortLabel = QStringLiteral("Schnitzel %1").arg(i);
        product.price = 24.9;
        catalogue->products.append(product);
    }
    const Product &picked = catalogue->products.last();
    const QList<PendingCancellation> pending{{cart[3], 1}};
    CartLineModel model;
    model.update({&cart, &pending, catalogue, false, false});
    for (auto _ : state) {
        CartEditing::addPlain(cart, picked, picked.price, 1, QStringLiteral("2026-12-14T19:00:00.000"));
        model.update({&cart, &pending, catalogue, false, false});
        state.PauseTiming();
        cart.removeLast();
        model.update({&cart, &pending, catalogue, false, false});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddProductAndRefreshPanel)->Arg(150)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
