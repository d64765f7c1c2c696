/*
 * Walks the tree of parts under a view, closing open popups and setting scrollable parts back to
 * their origin. Children and capabilities are looked up by property and method name, so the walk
 * depends on no concrete QML type.
 */
#include "shared/widgets/kept_view_parts.h"

#include <QQmlListReference>

namespace {
bool hasProperty(const QObject &object, const char *name) {
    return object.metaObject()->indexOfProperty(name) >= 0;
}

// An item's parts are its `data`; a popup's are its `contentData`.
const char *partsProperty(const QObject &object) {
    if (hasProperty(object, "data"))
        return "data";
    return hasProperty(object, "contentData") ? "contentData" : nullptr;
}

void startPartsOver(QObject &object) {
    const char *property = partsProperty(object);
    if (!property)
        return;
    QQmlListReference parts(&object, property);
    if (!parts.isValid() || !parts.canCount() || !parts.canAt())
        return;
    for (qsizetype i = 0; i < parts.count(); ++i) {
        QObject *part = parts.at(i);
        if (!part)
            continue;
        // Closing does not end the visit: the popup's own parts are still walked below.
        if (part->property("opened").toBool() && part->metaObject()->indexOfMethod("close()") >= 0)
            QMetaObject::invokeMethod(part, "close");
        if (hasProperty(*part, "originY") && hasProperty(*part, "contentY")) {
            // A list or plan: its rows hold nothing of their own.
            part->setProperty("contentX", part->property("originX"));
            // The origin need not be 0: with an `originY` of -120, a `contentY` of 0 would leave
            // the list 120 pixels below its start.
            part->setProperty("contentY", part->property("originY"));
        } else {
            startPartsOver(*part);
        }
    }
}
} // namespace

void KeptViewParts::startOver(QObject *view) const {
    if (view)
        startPartsOver(*view);
}
