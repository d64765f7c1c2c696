import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The customer the checkout is booked for: the name with a clear button, or "Kunde auswählen".
RowLayout {
    id: row
    // A message never lies over it (see MessageArea).
    PageActions.marked: true

    required property CheckoutScreenState screenState
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    spacing: 4

    AbstractButton {
        objectName: "customerButton"
        Layout.fillWidth: true
        implicitHeight: 48
        text: row.screenState.customerButtonText
        Accessible.name: text
        Accessible.role: Accessible.Button
        Accessible.onPressAction: clicked()
        onClicked: row.screenState.showCustomerSelection()
        background: Rectangle {
            radius: 10
            color: "transparent"
            border.color: row.theme.divider
        }
        contentItem: RowLayout {
            spacing: 8
            MaterialIcon {
                Layout.leftMargin: 12
                name: "person_outline"
                size: 22
                color: row.theme.onSurface
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.screenState.customerButtonText
                elide: Text.ElideRight
                color: row.theme.onSurface
                opacity: row.screenState.hasCustomer ? 1 : 0.55
            }
        }
    }
    ToolButton {
        objectName: "customerClear"
        visible: row.screenState.hasCustomer
        Accessible.name: "Kunde entfernen"
        Accessible.onPressAction: clicked()
        onClicked: row.screenState.clearCustomer()
        contentItem: MaterialIcon { name: "close"; size: 20; color: row.theme.onSurface }
    }
}
