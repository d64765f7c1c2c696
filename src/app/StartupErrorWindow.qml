import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// The one-screen app shown when start-up fails: nothing else of the app is shown.
ApplicationWindow {
    id: window
    objectName: "startupErrorWindow"
    required property string errorText

    // The usual size; start-up places the window on its screen, never larger than the screen's
    // available part and over the whole screen where no window manager runs (window_placement.h).
    width: 1280
    height: 800
    visible: true
    title: "Kelvarion POS"

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 640)
        spacing: 16

        ErrorOutlineIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 64
            color: "red"
        }
        Label {
            textFormat: Text.PlainText
            width: parent.width
            text: "App-Startfehler"
            font.pixelSize: 24
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            textFormat: Text.PlainText
            objectName: "startupErrorText"
            width: parent.width
            text: window.errorText
            font.pixelSize: 14
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
