#pragma once

#include <QCoroTask>
#include <QString>

// Lets a started coroutine run on by itself. Any exception it throws is caught and logged as
// "[component] ❌ <text>"; nothing escapes into the event loop.
void runDetached(QCoro::Task<> task, const QString &component);
