#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// How the root view shows a screen whose view could not be built. At first it is the shell's
// detailed page; once the order screen has opened, it is the plain red area with "ERROR: <error>"
// for the rest of the run, and every such failure is logged under the order screen's name.
class BuildErrorPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppServices")
    Q_PROPERTY(bool plainErrorView READ plainErrorView NOTIFY changed)
public:
    using QObject::QObject;

    bool plainErrorView() const { return _plain; }
    // From now on: the plain view (idempotent).
    void installPlainErrorView();

    // A view failed to build: its error and where it happened, for the console.
    Q_INVOKABLE void report(const QString &error, const QString &stack) const;

signals:
    void changed();

private:
    bool _plain = false;
};
