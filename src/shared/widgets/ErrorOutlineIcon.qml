import QtQuick

// An error-outline mark drawn without an icon font: a ring with an exclamation mark.
Item {
    id: icon
    property int size: 48
    property color color: "red"

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        anchors.margins: icon.size / 12
        radius: width / 2
        color: "transparent"
        border.width: Math.max(2, icon.size / 12)
        border.color: icon.color
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: "!"
        color: icon.color
        font.pixelSize: icon.size * 0.55
        font.bold: true
    }
}
