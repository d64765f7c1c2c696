import QtQuick
import QtQuick.Controls

// The state of a terminal's settings as a small pill in the state's colour.
Rectangle {
    id: chip

    property string text
    property color tint: "#9E9E9E"

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.6)
    border.width: 1

    Label {
        id: label
        textFormat: Text.PlainText
        objectName: "chipText"
        anchors.centerIn: parent
        text: chip.text
        color: chip.tint
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
}
