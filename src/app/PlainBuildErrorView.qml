import QtQuick
import Kelvarion.Pos

// The build-error view once the order screen has opened: a red area with the error in white in
// its centre, in place of the view that could not be built.
Rectangle {
    id: view
    property RoutePage page
    property string errorText

    color: "#F44336"

    Text {
        objectName: "plainBuildErrorText"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: "ERROR: " + view.errorText
        color: "white"
    }
}
