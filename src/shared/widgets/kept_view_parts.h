#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What a kept view (the table map's, shown again on a new page) holds of its own, put back as a
// freshly built view has it: every open popup closed, every list and plan scrolled back to its
// start, also inside a popup. The walk over the view's `data` tree is C++: made in script, it
// made a script value for every tile, and the script engine's garbage collection then fell into
// the first frame of the way back to the map.
class KeptViewParts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE void startOver(QObject *view) const;
};
