// How long strict reading of a catalogue-sized reply takes (parse + typed reads).
#include "core/utils/json.h"
#include "core/utils/json_reader.h"

#include <benchmark/benchmark.h>

namespace {
// Only the ids differ from product to product, so the text grows almost evenly with the count.
QByteArray catalogueLikeReply(int products) {
    Json list = Json::array();
    for (int i = 0; i < products; ++i) {
        list.push_back(Json{{"id", "p-" + std::to_string(i)}, {"name", "Wiener Schnitzel"},
                            {"price", 24.9}, {"tax", 7}, {"category", "cat-1"}, {"isActive", true},
                            {"sides", Json::array({"s-1", "s-2", "s-3"})}});
    }
    return JsonText::dump(Json{{"products", list}});
}

void BM_ParseAndReadProducts(benchmark::State &state) {
    const QByteArray text = catalogueLikeReply(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Parsed anew on every pass, so the time covers both the parse and the reads; the text
        // itself is built before timing.
        const Json reply = JsonText::parse(text);
        double sum = 0;
        for (const Json &p : JsonReader(reply).requireArray(QStringLiteral("products"))) {
            const JsonReader r(p, QStringLiteral("Product"));
            sum += r.requireDouble(QStringLiteral("price"));
            benchmark::DoNotOptimize(r.requireString(QStringLiteral("name")));
            benchmark::DoNotOptimize(r.requireStringList(QStringLiteral("sides")));
        }
        // Using the sum keeps the compiler from dropping the additions as unused work.
        benchmark::DoNotOptimize(sum);
    }
    // Counts products rather than passes, so the runs at 100 and 1000 can be compared per product.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseAndReadProducts)->Arg(100)->Arg(1000);
} // namespace

BENCHMARK_MAIN();
