import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// Stands in for a screen whose view could not be built, so the rest of the app keeps working.
Rectangle {
    id: view
    property RoutePage page
    property string errorText

    color: "#B71C1C"

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 32
        clip: true

        Column {
            id: column
            x: 16
            y: 16
            width: view.width - 32
            spacing: 8

            ErrorOutlineIcon { size: 48; color: "white" }
            Text {
                textFormat: Text.PlainText
                text: "❌ Widget Build Error"
                color: "white"
                font.pixelSize: 24
                font.bold: true
            }
            Text {
                textFormat: Text.PlainText
                objectName: "buildErrorText"
                width: parent.width
                wrapMode: Text.Wrap
                text: view.errorText
                color: "white"
                font.pixelSize: 14
            }
            Text {
                textFormat: Text.PlainText
                text: "Stack Trace:"
                color: "white"
                font.pixelSize: 16
                font.bold: true
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                wrapMode: Text.Wrap
                text: view.page ? view.page.screenUrl : ""
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 12
            }
        }
    }
}
