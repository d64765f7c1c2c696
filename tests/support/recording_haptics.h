#pragma once

#include "core/platform/haptics.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

// Haptics that write down each impact ("light", "heavy") and when each heavy one came, in ms
// since the recorder was made.
class RecordingHaptics final : public Haptics {
public:
    RecordingHaptics() { _since.start(); }

    void lightImpact() override { calls.append(QStringLiteral("light")); }
    void heavyImpact() override {
        calls.append(QStringLiteral("heavy"));
        heavyAt.append(_since.elapsed());
    }
    int heavy() const { return int(heavyAt.size()); }

    QStringList calls;
    QList<qint64> heavyAt;

private:
    QElapsedTimer _since;
};
