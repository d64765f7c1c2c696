#pragma once

#include <QString>
#include <optional>

class PreferencesStore;

// The table map's view state in the device's preferences store.
namespace TableMapPreferenceKeys {
inline const QString roomGroup = QStringLiteral("pos-selected-roomgroup");
inline const QString section = QStringLiteral("pos-selected-section");
inline const QString viewMode = QStringLiteral("pos-view-mode");
inline const QString preOrderFilter = QStringLiteral("pos-preorder-filter");
inline const QString preOrderStatusFilter = QStringLiteral("pos-preorder-status-filter");
} // namespace TableMapPreferenceKeys

struct TableMapPreferences {
    std::optional<QString> roomGroupId;
    std::optional<QString> sectionId;
    QString viewMode = QStringLiteral("grid");
    QString preOrderFilter = QStringLiteral("upcoming");
    QString preOrderStatusFilter = QStringLiteral("open");

    // The five keys as stored. Only the view mode is checked ("grid", "plan" or "open"; anything
    // else reads as "grid"); the other values are taken as they are, missing ones as defaults.
    static TableMapPreferences read(const PreferencesStore &store);
    static bool isViewMode(const QString &mode);
};
