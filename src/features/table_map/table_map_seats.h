#pragma once

#include "shared/widgets/screen_state.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The seats of the branch's map data as a plain list for the table map: each with its name and
// the order screen it opens.
class TableMapSeats : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Maps of "name" and "location".
    Q_PROPERTY(QVariantList seats READ seats NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    using ScreenState::ScreenState;

    QVariantList seats() const { return _seats; }
    QString errorText() const { return _errorText; }

    Q_INVOKABLE void open(const QString &location) { go(location); }

signals:
    void changed();

protected:
    void start() override;

private:
    void update();
    QString branchId() const;

    QVariantList _seats;
    QString _errorText;
};
