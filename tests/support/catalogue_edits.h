#pragma once

#include "fake_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The fake backend's catalogue ("catalog") with the product's VAT rate changed; read it afresh
// after the change (the app keeps the catalogue it read for the run).
inline void setProductTax(FakeBackend &backend, const QString &productId, double tax) {
    QJsonObject catalogue = backend.state().value("catalog").toObject();
    QJsonArray products = catalogue.value("products").toArray();
    for (qsizetype i = 0; i < products.size(); ++i) {
        QJsonObject product = products[i].toObject();
        if (product.value("id").toString() == productId) {
            product.insert("tax", tax);
            products.replace(i, product);
        }
    }
    catalogue.insert("products", products);
    backend.state().insert("catalog", catalogue);
}
