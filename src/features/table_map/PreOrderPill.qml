import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// A rounded label of the pre-order list and details: its tone tinted behind, the tone as text.
Rectangle {
    id: pill

    property string text
    property color tone
    property bool small: false

    implicitWidth: pillLabel.implicitWidth + (small ? 14 : 20)
    implicitHeight: small ? 22 : 26
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.5)

    Label {
        id: pillLabel
        anchors.centerIn: parent
        text: pill.text
        textFormat: Text.PlainText
        font.pixelSize: pill.small ? 11 : 12
        font.bold: true
        color: pill.tone
    }
}
