import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The one-screen app shown when start-up fails.
ApplicationWindow {
    required property string errorText

    width: 1280
    height: 800
    visible: true
    title: "Kelvarion POS"

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 640)
        spacing: 16

        Label {
            width: parent.width
            text: "App-Startfehler"
            font.pixelSize: 24
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            width: parent.width
            text: errorText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
