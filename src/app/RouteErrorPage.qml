import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// Shown when a location matches no route or redirects too often. "Zurück zum Start" goes to the
// start location, from where the redirect rules choose the page the session calls for.
Page {
    id: errorPage
    property RoutePage page

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 640)
        spacing: 16

        ErrorOutlineIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 64
            color: "#FF9800"
        }
        Label {
            textFormat: Text.PlainText
            objectName: "navigationErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Navigation Error: " + (errorPage.page ? errorPage.page.errorText : "")
        }
        Button {
            objectName: "backToStartButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Zurück zum Start"
            highlighted: true
            Accessible.onPressAction: clicked()
            onClicked: if (errorPage.page) errorPage.page.go("/server-setup")
        }
    }
}
