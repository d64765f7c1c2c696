import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// A notice with a title, a text and one action.
Pane {
    id: infoDialog

    required property InfoDialogState dialog

    implicitWidth: 420
    padding: 24
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: infoDialog.Material.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        Label {
            textFormat: Text.PlainText
            text: infoDialog.dialog.title
            font.pixelSize: 20
            font.bold: true
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            objectName: "infoDialogText"
            text: infoDialog.dialog.text
            font.pixelSize: 15
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Button {
            objectName: "infoDialogAction"
            text: infoDialog.dialog.actionLabel
            flat: true
            Layout.alignment: Qt.AlignRight
            Accessible.onPressAction: clicked()
            onClicked: infoDialog.dialog.confirm()
        }
    }
}
