#include "core/models/catalogue_data.h"

#include "core/models/model_json.h"

#include <QHash>

using namespace ModelJson;

namespace {
// Products repeat the same side ids and side groups over and over (every schnitzel offers the
// same sauces): a list equal to one read before takes that one's shared copy, so a catalogue
// holds each distinct list once. Done while reading, so the copies never pile up.
class RepeatedListSharing {
public:
    void share(Product &product) {
        if (product.sides)
            product.sides = shared(_sides, *product.sides);
        if (product.sideGroups)
            product.sideGroups = shared(_sideGroups, *product.sideGroups);
    }

private:
    // Ids and group names are short: a plain multiply-and-add over their characters, inline, in
    // place of Qt's seeded string hash (a call and a setup per text, the most of this sharing's
    // cost). Equal lists hash alike; the comparison below decides.
    static size_t hashOf(const QString &text) {
        size_t hash = size_t(text.size());
        for (const QChar c : text)
            hash = hash * 31 + c.unicode();
        return hash;
    }
    static size_t hashOf(const QStringList &ids) {
        size_t seed = size_t(ids.size());
        for (const QString &id : ids)
            seed = qHashMulti(seed, hashOf(id));
        return seed;
    }
    static size_t hashOf(const QList<SideGroup> &groups) {
        size_t seed = 0;
        for (const SideGroup &group : groups)
            seed = qHashMulti(seed, hashOf(group.id), hashOf(group.name), group.minSelect, group.maxSelect,
                              hashOf(group.sides));
        return seed;
    }
    template <typename List> static List shared(QMultiHash<size_t, List> &seen, const List &list) {
        const size_t hash = hashOf(list);
        for (auto it = seen.constFind(hash); it != seen.cend() && it.key() == hash; ++it) {
            if (*it == list)
                return *it;
        }
        seen.insert(hash, list);
        return list;
    }

    QMultiHash<size_t, QStringList> _sides;
    QMultiHash<size_t, QList<SideGroup>> _sideGroups;
};

QList<Product> readProducts(JsonValue array) {
    RepeatedListSharing sharing;
    QList<Product> products;
    products.reserve(qsizetype(array.size()));
    for (JsonValue element : array) {
        array.releaseElementsBefore(element); // the bulk of the body, each read once
        Product product = Product::fromJson(element);
        sharing.share(product);
        products.append(std::move(product));
    }
    return products;
}
} // namespace

CatalogueData CatalogueData::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("CatalogData"));
    CatalogueData data;
    data.categories = readList<Category>(r.requireArray(QStringLiteral("categories")));
    data.products = readProducts(r.requireArray(QStringLiteral("products")));
    data.metaCategories = readList<MetaCategory>(r.optionalArray(QStringLiteral("metaCategories")));
    data.sides = readList<Side>(r.optionalArray(QStringLiteral("sides")));
    return data;
}

const Product *CatalogueData::productById(const QString &id) const {
    for (const Product &product : products) {
        if (product.id == id)
            return &product;
    }
    return nullptr;
}
