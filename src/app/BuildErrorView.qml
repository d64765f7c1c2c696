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
                text: "❌ Widget Build Error"
                color: "white"
                font.pixelSize: 24
                font.bold: true
            }
            Text {
                objectName: "buildErrorText"
                width: parent.width
                wrapMode: Text.Wrap
                text: view.errorText
                color: "white"
                font.pixelSize: 14
            }
            Text {
                text: "Stack Trace:"
                color: "white"
                font.pixelSize: 16
                font.bold: true
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: view.page ? view.page.screenUrl : ""
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 12
            }
        }
    }
}
