#pragma once

#include <QObject>
#include <QString>

// Change notifications of a KeyedCache (templates cannot carry signals themselves).
class KeyedCacheSignals : public QObject {
    Q_OBJECT
signals:
    void changed(const QString &key);
};
