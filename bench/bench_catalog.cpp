// Reading a large catalogue into its records, beside the bare parse of the same text by
// QJsonDocument (the floor any reader of this reply pays).
#include "core/models/catalog_data.h"
#include "core/utils/json.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <string>

namespace {
QByteArray catalogueReply(int productCount) {
    Json categories = Json::array();
    for (int c = 0; c < 20; ++c)
        categories.push_back({{"id", "cat-" + std::to_string(c)}, {"name", "Kategorie " + std::to_string(c)},
                              {"icon", "restaurant"}, {"color", "#E57373"}, {"position", c}, {"isActive", true}});
    Json sides = Json::array();
    for (int s = 0; s < 60; ++s) {
        Json side = {{"id", "side-" + std::to_string(s)}, {"name", "Beilage " + std::to_string(s)},
                     {"price", 3.5}, {"tax", 7}, {"groupName", "Beilagen"}};
        if (s % 5 == 0) {
            side["subOptions"] = Json::array({{{"id", "o-1"}, {"name", "French"}},
                                              {{"id", "o-2"}, {"name", "Joghurt-Kräuter"}, {"priceModifier", 0.5}}});
            side["subOptionsSelectMode"] = "single";
            side["subOptionsFreeQuantity"] = 1;
        }
        sides.push_back(side);
    }
    Json products = Json::array();
    for (int p = 0; p < productCount; ++p) {
        Json product = {{"id", "p-" + std::to_string(p)},
                        {"name", "Wiener Schnitzel vom Kalb " + std::to_string(p)},
                        {"shortLabel", "Schnitzel " + std::to_string(p)},
                        {"price", 24.9},
                        {"tax", 7},
                        {"category", "cat-" + std::to_string(p % 20)},
                        {"isActive", true},
                        {"description", "Mit Zitrone und Preiselbeeren"}};
        if (p % 2 == 0) {
            product["sides"] = Json::array({"side-1", "side-2", "side-3", "side-4", "side-5"});
            product["sideGroups"] = Json::array(
                {{{"id", "grp-beilage"}, {"name", "Beilage"}, {"required", true}, {"minSelect", 1}, {"maxSelect", 1},
                  {"sides", Json::array({"side-1", "side-2", "side-3"})}, {"position", 1}},
                 {{"id", "grp-sauce"}, {"name", "Sauce"}, {"maxSelect", 2}, {"freeQuantity", 0}, {"pricePerExtra", 1.5},
                  {"sides", Json::array({"side-4", "side-5"})}, {"position", 2}}});
        }
        products.push_back(product);
    }
    Json meta = Json::array({{{"id", "meta-speisen"}, {"name", "Speisen"}, {"categoryIds", Json::array({"cat-0", "cat-1"})}}});
    return JsonText::dump(Json{{"categories", categories}, {"products", products}, {"metaCategories", meta}, {"sides", sides}});
}

void BM_CatalogueIntoRecords(benchmark::State &state) {
    const QByteArray text = catalogueReply(int(state.range(0)));
    for (auto _ : state) {
        CatalogData data = CatalogData::fromJson(JsonText::parse(text));
        benchmark::DoNotOptimize(data.products.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_CatalogueIntoRecords)->Arg(2000)->Unit(benchmark::kMillisecond);

// The ordered JSON parse alone: how much of the first figure is parsing and how much is reading.
void BM_CatalogueOrderedJsonOnly(benchmark::State &state) {
    const QByteArray text = catalogueReply(int(state.range(0)));
    for (auto _ : state) {
        Json value = JsonText::parse(text);
        benchmark::DoNotOptimize(value.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_CatalogueOrderedJsonOnly)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_CatalogueBareQJsonDocument(benchmark::State &state) {
    const QByteArray text = catalogueReply(int(state.range(0)));
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(doc.isObject());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_CatalogueBareQJsonDocument)->Arg(2000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
