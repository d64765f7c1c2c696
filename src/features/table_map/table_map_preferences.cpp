/*
 * Turns the stored view state into the values a map visit starts with, filling gaps with the
 * struct's defaults.
 */
#include "features/table_map/table_map_preferences.h"

#include "core/utils/preferences_store.h"

// `setViewMode()` applies the same check before storing, so a new mode must be added here to be
// selectable and to survive a restart.
bool TableMapPreferences::isViewMode(const QString &mode) {
    return mode == QLatin1String("grid") || mode == QLatin1String("plan") || mode == QLatin1String("open");
}

TableMapPreferences TableMapPreferences::read(const PreferencesStore &store) {
    TableMapPreferences prefs;
    prefs.roomGroupId = store.getString(TableMapPreferenceKeys::roomGroup);
    prefs.sectionId = store.getString(TableMapPreferenceKeys::section);
    const std::optional<QString> mode = store.getString(TableMapPreferenceKeys::viewMode);
    if (mode && isViewMode(*mode))
        prefs.viewMode = *mode;
    // `prefs` still holds its initializer here, which therefore serves as the fallback.
    prefs.preOrderFilter = store.getString(TableMapPreferenceKeys::preOrderFilter).value_or(prefs.preOrderFilter);
    prefs.preOrderStatusFilter =
        store.getString(TableMapPreferenceKeys::preOrderStatusFilter).value_or(prefs.preOrderStatusFilter);
    return prefs;
}
