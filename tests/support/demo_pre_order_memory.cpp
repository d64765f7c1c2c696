// Demo backend: the pre-order slots already printed outlive a restart. The demo keeps its other
// state in memory only, so without this every start would print the due pre-orders again.
#include "demo_routes.h"
#include "fake_backend.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

const QString memoryPreOrdersKey = QStringLiteral("preOrders");
const QString memoryPrintedKey = QStringLiteral("printedSlots");

// Writes the whole file anew from the state, as {"printedSlots": {"<pre-order id>": [slots]}}.
// Pre-orders with nothing printed are left out, and so are ids that the state no longer has.
void writePrintedPreOrders(const QJsonObject &state, const QString &file) {
    QJsonObject printed;
    for (const QJsonValue &preOrder : state.value(memoryPreOrdersKey).toArray()) {
        const QJsonArray slotNames = preOrder[memoryPrintedKey].toArray();
        if (!slotNames.isEmpty())
            printed.insert(preOrder[QStringLiteral("id")].toString(), slotNames);
    }
    // QSaveFile replaces the old file only on commit, so an interrupted write leaves the earlier
    // memory intact.
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(QJsonDocument(QJsonObject{{memoryPrintedKey, printed}}).toJson());
        out.commit();
    }
}

} // namespace

bool keepPrintedPreOrders(FakeBackend &backend, const QString &file) {
    QFile in(file);
    if (in.exists()) {
        const QJsonDocument document =
            in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()) : QJsonDocument();
        // Returns before the state is changed and before the signal is connected, so a file that
        // could not be understood is not overwritten later.
        if (!document.isObject())
            return false;
        const QJsonObject printed = document.object().value(memoryPrintedKey).toObject();
        QJsonArray preOrders = backend.state().value(memoryPreOrdersKey).toArray();
        for (qsizetype i = 0; i < preOrders.size(); ++i) {
            QJsonObject preOrder = preOrders.at(i).toObject();
            // Empty for a pre-order the file does not name; its slots then stay as the state has
            // them.
            const QJsonArray kept = printed.value(preOrder[QStringLiteral("id")].toString()).toArray();
            QJsonArray slotNames = preOrder.value(memoryPrintedKey).toArray();
            for (const QJsonValue &slot : kept) {
                // The two lists are joined without duplicates: "a" in the state and "a", "b" in
                // the file give "a", "b".
                if (!slotNames.contains(slot))
                    slotNames.append(slot);
            }
            preOrder.insert(memoryPrintedKey, slotNames);
            preOrders.replace(i, preOrder);
        }
        backend.state().insert(memoryPreOrdersKey, preOrders);
    }
    // The backend signals a request once its handler has changed the state.
    QObject::connect(&backend, &FakeBackend::requestReceived, &backend, [&backend, file](const FakeRequest &request) {
        // The id between prefix and suffix does not matter, because the write covers all
        // pre-orders. `file` is captured by value since this handler outlives the call that
        // connected it.
        if (request.method == "POST" && request.path.startsWith(QLatin1String("/api/pos/pre-orders/")) &&
            request.path.endsWith(QLatin1String("/mark-printed")))
            writePrintedPreOrders(backend.state(), file);
    });
    return true;
}
