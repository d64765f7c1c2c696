#pragma once

#include "core/models/pos_settings.h"
#include "core/utils/keyed_cache.h"

#include <QCoroTask>
#include <QObject>

class CurrentBranchId;
class POSSettingsService;

// The POS settings of the branch in CurrentBranchId, loaded once per branch and kept until a
// change of the branch, a failed network print or a sign-in loads them again.
class POSSettingsProvider : public QObject {
    Q_OBJECT
public:
    POSSettingsProvider(CurrentBranchId &branch, POSSettingsService &service, QObject *parent = nullptr);

    // Throws ServiceError("No branchId set for POS settings") while no branch is set. Never fails
    // otherwise: a failed load gives the fallback settings (see POSSettings::isFallback).
    QCoro::Task<POSSettings> read();
    // The current branch's value without waiting (empty while no branch is set).
    AsyncValue<POSSettings> peek() const;

    // Loads the current branch again (e.g. after a fallback, to try for the real settings).
    void invalidate();

    // The same cache for a branch named by the caller, for background work that belongs to one
    // branch whatever the screens show now (the pre-order printing). A stand-in left by a failed
    // load (POSSettings::isFallback) is loaded again first: it knows no printers, and background
    // work must not take that for the answer.
    QCoro::Task<POSSettings> readBranchRetryingFallback(QString branchId);
    // Loads every branch read so far again, keeping its value meanwhile (printer addresses that
    // may have changed).
    void invalidateAll() { _cache.invalidateAll(); }
    // Forgets every branch (a change of server).
    void clear() { _cache.clear(); }

signals:
    // The value of the current branch may have changed: the branch itself, or its load.
    void changed();

private:
    void branchChanged();

    CurrentBranchId &_branch;
    KeyedCache<POSSettings> _cache;
};
