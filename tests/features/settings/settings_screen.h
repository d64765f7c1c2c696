#pragma once

// The settings screen as the router shows it: "/settings" pushed over the table map of "mitte",
// in a 1280 × 800 window, for the view tests of its tabs.
#include "screen_view.h"

#include <memory>

inline std::unique_ptr<ScreenView> showSettingsScreen(AppServices &services, bool dark) {
    return std::make_unique<ScreenView>(services, ScreenView::Setup{.view = "features/settings/UnifiedSettingsScreen.qml",
                                                                    .location = "/settings",
                                                                    .below = "/map/mitte",
                                                                    .dark = dark});
}
