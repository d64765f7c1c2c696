import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// Placeholder until this screen is built: shows its route and arguments, and already offers the
// kiosk side drawer from the menu button of its top bar.
PlaceholderScreen {
    id: screen
    screenName: "OrderScreen"

    header: ToolBar {
        ToolButton {
            objectName: "openDrawer"
            Accessible.name: "Menü öffnen"
            onClicked: drawer.open()
            contentItem: MaterialIcon {
                name: "menu"
                color: screen.Material.foreground
            }
        }
    }

    PosSidebarDrawer {
        id: drawer
        page: screen.page
        branchId: screen.page ? String(screen.page.arguments.branchId) : ""
    }
}
