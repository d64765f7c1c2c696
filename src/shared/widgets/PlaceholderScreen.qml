import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// Stands in for a screen that is not built yet: names the screen and shows the route and the
// arguments the router handed over, so navigation can be followed end to end.
Page {
    id: screen
    property RoutePage page
    property string screenName

    readonly property var argumentNames: page ? Object.keys(page.arguments).sort() : []

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 640)
        spacing: 12

        Label {
            textFormat: Text.PlainText
            objectName: "placeholderTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: screen.screenName
            font.pixelSize: 28
            font.bold: true
        }
        Label {
            textFormat: Text.PlainText
            objectName: "placeholderRoute"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Route: " + (screen.page ? screen.page.location : "")
            font.pixelSize: 18
        }
        Label {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: screen.argumentNames.length === 0
            text: "Keine Argumente"
            opacity: 0.7
        }
        Repeater {
            model: screen.argumentNames
            delegate: Label {
                textFormat: Text.PlainText
                required property string modelData
                width: parent ? parent.width : 0
                horizontalAlignment: Text.AlignHCenter
                text: modelData + ": " + (screen.page ? String(screen.page.arguments[modelData]) : "")
                font.pixelSize: 16
            }
        }
        Label {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Dieser Bildschirm ist noch in Arbeit."
            opacity: 0.6
        }
    }
}
