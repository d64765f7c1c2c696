import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// A round icon button of the table map with its tooltip, which is also its accessible name.
ToolButton {
    id: button

    property string iconName
    property string toolTip
    property bool selected: false
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    Accessible.name: toolTip
    Accessible.onPressAction: clicked()
    ToolTip.visible: hovered && toolTip !== ""
    ToolTip.text: toolTip
    ToolTip.delay: 500

    contentItem: MaterialIcon {
        name: button.iconName
        size: 22
        color: button.selected ? "white" : button.theme.onSurface
        opacity: button.selected ? 1 : 0.7
    }
}
