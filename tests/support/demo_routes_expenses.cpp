/*
 * Takes an expense as a JSON object, gives it a running id, appends it to the list in the backend
 * state and answers with that id.
 */
#include "demo_routes.h"
#include "fake_backend.h"

#include <QJsonArray>

// POST /api/expenses/add: each expense is recorded in state "expenses" as sent, with an id.
void installExpenseRoutes(FakeBackend &backend) {
    backend.route("POST", QStringLiteral("/api/expenses/add"), [&backend](const FakeRequest &request) {
        const QJsonValue body = request.json();
        if (!body.isObject())
            return FakeResponse::error(400, QStringLiteral("Ungültige Ausgabe"));
        QJsonArray expenses = backend.state().value(QStringLiteral("expenses")).toArray();
        QJsonObject expense = body.toObject();
        // Numbered by list length: with two expenses stored, the next is exp-3.
        const QString id = QStringLiteral("exp-%1").arg(expenses.size() + 1);
        // Replaces an "id" the sender may have put in the body.
        expense.insert(QStringLiteral("id"), id);
        expenses.append(expense);
        backend.state().insert(QStringLiteral("expenses"), expenses);
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("id"), id}});
    });
}
