import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// One chip of the payment-method grid: icon, name and, for the default method, a small "✓".
// Selected chips are filled with the accent container colour and framed in the accent colour.
AbstractButton {
    id: chip

    property string label
    property string iconName
    property bool selected: false
    property bool isDefault: false

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    // The method's name comes from the backend: the accessible name carries it, the visible
    // label below shows it as plain text.
    text: label
    Accessible.name: label
    Accessible.role: Accessible.Button
    Accessible.description: selected ? "ausgewählt" : ""
    Accessible.onPressAction: clicked()

    implicitHeight: 44
    implicitWidth: row.implicitWidth + 28
    padding: 0

    background: Rectangle {
        radius: 22
        color: chip.selected ? Qt.rgba(chip.theme.primary.r, chip.theme.primary.g, chip.theme.primary.b, 0.18)
                             : chip.theme.cardColor
        border.width: chip.selected ? 2 : 1
        border.color: chip.selected ? chip.theme.primary : chip.theme.divider
    }

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.iconName
                size: 20
                color: chip.selected ? chip.theme.primary : chip.theme.onSurface
            }
            Label {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                font.pixelSize: 15
                font.bold: chip.selected
                color: chip.theme.onSurface
            }
            Label {
                textFormat: Text.PlainText
                objectName: "defaultBadge"
                visible: chip.isDefault
                anchors.verticalCenter: parent.verticalCenter
                text: "✓"
                font.pixelSize: 12
                font.bold: true
                color: chip.theme.primary
            }
        }
    }
}
