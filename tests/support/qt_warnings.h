#pragma once

#include <QStringList>

// Collects every Qt and QML message above info level while installed (they still reach the
// previous handler), so a view test can fail on the first binding or layout warning. One
// collector at a time: install it in initTestCase, remove it in cleanupTestCase.
void installQtWarningCollector();
void removeQtWarningCollector();
QStringList &collectedQtWarnings();
