import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// A choice chip of the voucher form: a rounded label, filled and framed in the primary colour
// while chosen.
AbstractButton {
    id: chip

    property string label
    property bool selected: false
    property themePalette theme

    // The label may come from the backend (a payment method's name): the accessible name
    // carries it, the visible label shows it as plain text.
    text: label
    Accessible.name: label
    Accessible.role: Accessible.Button
    Accessible.description: selected ? "ausgewählt" : ""
    Accessible.onPressAction: clicked()

    implicitHeight: 40
    implicitWidth: caption.implicitWidth + (selected ? 52 : 32)

    background: Rectangle {
        radius: 8
        color: chip.selected ? Qt.rgba(chip.theme.primary.r, chip.theme.primary.g, chip.theme.primary.b, 0.18)
                             : "transparent"
        border.width: 1
        border.color: chip.selected ? chip.theme.primary : chip.theme.divider
    }

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 6
            MaterialIcon {
                visible: chip.selected
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 18
                color: chip.theme.primary
            }
            Label {
                id: caption
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                font.pixelSize: 14
                font.weight: chip.selected ? Font.DemiBold : Font.Normal
                color: chip.theme.onSurface
            }
        }
    }
}
