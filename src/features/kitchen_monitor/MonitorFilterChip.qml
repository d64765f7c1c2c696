import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One filter tab of the kitchen monitor: icon, label and count. The current one is tinted in
// its colour with a thicker border and a bold label; the others stay neutral.
AbstractButton {
    id: chip

    property string iconName
    property color tint
    property int count
    property bool selected
    readonly property color neutral: "#9E9E9E"
    readonly property color mark: selected ? tint : neutral

    implicitHeight: 44
    implicitWidth: row.implicitWidth + 28
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()

    background: Rectangle {
        radius: height / 2
        color: chip.selected ? Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, 0.16) : "transparent"
        border.width: chip.selected ? 2 : 1
        border.color: chip.selected ? chip.tint : Qt.rgba(chip.neutral.r, chip.neutral.g, chip.neutral.b, 0.5)
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon {
                name: chip.iconName
                size: 20
                color: chip.mark
            }
            Label {
                textFormat: Text.PlainText
                text: chip.text
                font.pixelSize: 16
                font.bold: chip.selected
            }
            Rectangle {
                implicitWidth: Math.max(26, countLabel.implicitWidth + 12)
                implicitHeight: 22
                radius: 11
                color: chip.mark
                Label {
                    id: countLabel
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: chip.count
                    color: "white"
                    font.pixelSize: 13
                    font.bold: true
                }
            }
        }
    }
}
