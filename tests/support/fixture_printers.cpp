/*
 * Starts two fake printers and rewrites the matching printer entries in the backend's POS settings
 * to their address and port. If either printer cannot listen, the settings stay untouched.
 */
#include "fixture_printers.h"

#include "fake_backend.h"

#include <QJsonArray>
#include <QJsonObject>

bool FixturePrinters::start(FakeBackend &backend) {
    if (_kitchen.start() == 0 || _bar.start() == 0)
        return false;
    QJsonObject &state = backend.state();
    QJsonArray settings = state.value(QStringLiteral("posSettings")).toArray();
    for (qsizetype i = 0; i < settings.size(); ++i) {
        QJsonObject entry = settings[i].toObject();
        for (const auto &[key, port] : {std::pair{QStringLiteral("kitchenPrinter"), _kitchen.serverPort()},
                                        std::pair{QStringLiteral("barPrinter"), _bar.serverPort()}}) {
            // Settings entries that have no such printer are left without one.
            if (!entry.value(key).isObject())
                continue;
            QJsonObject printer = entry.value(key).toObject();
            printer.insert(QStringLiteral("ipAddress"), QStringLiteral("127.0.0.1"));
            printer.insert(QStringLiteral("port"), port);
            // Qt's JSON values are copies, so each change is put back level by level: printer,
            // entry, array, state.
            entry.insert(key, printer);
        }
        settings.replace(i, entry);
    }
    state.insert(QStringLiteral("posSettings"), settings);
    return true;
}
