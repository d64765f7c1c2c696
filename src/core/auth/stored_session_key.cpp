#include "core/auth/stored_session_key.h"

#include "core/auth/auth_exception.h"
#include "core/utils/preferences_store.h"

void removeStoredSessionKey(const QPointer<PreferencesStore> &store, const QString &key) {
    // The pointer is tested first, so a destroyed store throws the same error as a failed removal.
    if (!store || !store->remove(key))
        throw PreferencesWriteError(QStringLiteral("Einstellung \"%1\" konnte nicht entfernt werden").arg(key));
}
