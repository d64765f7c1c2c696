#pragma once

#include <QPointer>
#include <QString>

class PreferencesStore;

// Removes one stored session value. A store that has gone or cannot write fails with
// PreferencesWriteError: a sign-out that leaves its token behind must not look done.
void removeStoredSessionKey(const QPointer<PreferencesStore> &store, const QString &key);
