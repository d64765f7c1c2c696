import QtQuick
import QtQuick.Controls.Material
import Kelvarion.Pos

// The rounded panel that holds the section content or the open-tables list.
Rectangle {
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    color: theme.surface
    radius: 12
    border.width: 1
    border.color: theme.divider
    clip: true
}
