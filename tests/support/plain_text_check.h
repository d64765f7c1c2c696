#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QQuickItem;

// The two checks of the plain-text rule: outside text (names, notes, addresses, server errors) is
// never read as markup, or an "<img src=...>" in a staff name would load that address.

// A Text or Label declared in a QML source without stating its textFormat, by line (1-based).
struct UnstatedTextFormat {
    int line = 0;
    QString type;
};
QList<UnstatedTextFormat> textsWithoutFormat(const QString &qmlSource);

// Every text item under `root`, the controls' own labels included, that shows a text with "<"
// in a format that reads markup; described as "<class>: <text>".
QStringList markupReadingTexts(QQuickItem *root);
