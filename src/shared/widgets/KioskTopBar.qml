import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// The top bar of the kiosk screens with the menu button of the side drawer. It takes the
// theme's surface colours: on the toolbar's own primary colour the menu icon could not be seen.
ToolBar {
    id: bar

    signal menuClicked()

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    background: Rectangle {
        color: bar.theme.surface
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: bar.theme.divider
        }
    }

    ToolButton {
        objectName: "openDrawer"
        Accessible.name: "Menü öffnen"
        Accessible.onPressAction: clicked()
        onClicked: bar.menuClicked()
        contentItem: MaterialIcon {
            name: "menu"
            size: 24
            color: bar.theme.onSurface
        }
    }
}
