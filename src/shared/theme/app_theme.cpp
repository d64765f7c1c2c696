/*
 * Builds the light and the dark palette, each once at its first use, and hands out copies. Only
 * the colours and the dark flag are set here; sizes, radii and elevations keep the defaults of
 * `ThemePalette` and so are the same in both.
 */
#include "shared/theme/app_theme.h"

namespace {
// `value` is 0xAARRGGBB: 0xFF6B7280 is opaque, with red 0x6B, green 0x72 and blue 0x80. Without
// the leading FF the colour would be fully transparent.
QColor argb(quint32 value) { return QColor::fromRgba(value); }

ThemePalette materialLightTheme() {
    ThemePalette t;
    t.dark = false;
    t.primary = argb(0xFF000000);
    t.onPrimary = argb(0xFFFFFFFF);
    t.secondary = argb(0xFF6B7280);
    t.onSecondary = argb(0xFF000000);
    t.error = argb(0xFFEF4444);
    t.onError = argb(0xFFFFFFFF);
    t.surface = argb(0xFFFFFFFF);
    t.onSurface = argb(0xFF000000);
    t.background = argb(0xFFFFFFFF);
    t.onBackground = argb(0xFF000000);
    t.pageBackground = t.background; // from the colour scheme
    t.divider = argb(0xFFE0E0E0);
    t.cardColor = argb(0xFFFFFFFF);
    t.cardBorder = argb(0xFFE0E0E0);
    t.fieldFill = argb(0xFFF5F5F5); // the toolkit's fill colour
    t.fieldBorder = argb(0xFFE0E0E0);
    t.menuColor = argb(0xFFFFFFFF);
    // Copies the surface colour set above, so it has to come after it.
    t.dialogColor = t.surface;
    t.snackBarColor = argb(0xFF212121);
    t.snackBarText = argb(0xFFFFFFFF);
    return t;
}

ThemePalette materialDarkTheme() {
    ThemePalette t;
    t.dark = true;
    t.primary = argb(0xFFFFFFFF);
    t.onPrimary = argb(0xFF000000);
    t.secondary = argb(0xFF6B7280);
    t.onSecondary = argb(0xFF000000);
    t.error = argb(0xFFEF4444);
    t.onError = argb(0xFF000000);
    t.surface = argb(0xFF212121);
    t.onSurface = argb(0xFFFFFFFF);
    t.background = argb(0xFF121212);
    t.onBackground = argb(0xFFFFFFFF);
    // The colour of `surface` here, not that of `background` as in the light theme.
    t.pageBackground = argb(0xFF212121);
    t.divider = argb(0xFF616161);
    t.cardColor = argb(0xFF303030);
    t.cardBorder = argb(0xFF616161);
    t.fieldFill = argb(0xFF303030);
    t.fieldBorder = argb(0xFF616161);
    t.menuColor = argb(0xFF303030);
    t.dialogColor = argb(0xFF303030);
    t.snackBarColor = argb(0xFF424242);
    t.snackBarText = argb(0xFFFFFFFF);
    return t;
}
} // namespace

ThemePalette AppTheme::lightTheme() {
    // Built on the first call; C++ makes this initialisation happen once even when threads race
    // for it.
    static const ThemePalette theme = materialLightTheme();
    return theme;
}

ThemePalette AppTheme::darkTheme() {
    static const ThemePalette theme = materialDarkTheme();
    return theme;
}
