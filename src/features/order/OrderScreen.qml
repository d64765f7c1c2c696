import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// Placeholder until this screen is built: shows its route and arguments, and already offers the
// kiosk side drawer from the menu button of its top bar.
PlaceholderScreen {
    id: screen
    screenName: "OrderScreen"

    header: KioskTopBar {
        onMenuClicked: drawer.open()
    }

    PosSidebarDrawer {
        id: drawer
        page: screen.page
        branchId: screen.page ? String(screen.page.arguments.branchId) : ""
    }
}
