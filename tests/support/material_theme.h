#pragma once

#include <QObject>
#include <QString>

// Switches the Material style of a QML object (a window or a screen) to the dark theme, as the
// app's theme switch does. Returns the QML error, empty when it worked.
QString useDarkMaterialTheme(QObject *object);
