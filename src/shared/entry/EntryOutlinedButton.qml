import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// The full-width outlined button of the entry cards, with a leading icon.
Button {
    id: button

    property string iconName

    implicitHeight: 52
    flat: true
    font.family: "Geist"
    font.pixelSize: 16
    font.weight: Font.Medium
    Accessible.onPressAction: clicked()

    background: Rectangle {
        radius: 14
        color: button.down ? Qt.rgba(0.5, 0.5, 0.5, 0.15) : "transparent"
        border.width: 1
        border.color: button.Material.hintTextColor
    }
    contentItem: Item {
        implicitHeight: 24
        Row {
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon {
                name: button.iconName
                size: 20
                color: button.Material.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                textFormat: Text.PlainText
                text: button.text
                font: button.font
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
