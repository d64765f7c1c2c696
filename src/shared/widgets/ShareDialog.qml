import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The desktop's share sheet: the subject, the text to select, "Kopieren" and "Schließen".
Pane {
    id: shareDialog

    required property ShareDialogState dialog

    implicitWidth: 480
    padding: 24
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: shareDialog.Material.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        Label {
            textFormat: Text.PlainText
            objectName: "shareDialogSubject"
            text: shareDialog.dialog.subject
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        TextEdit {
            objectName: "shareDialogText"
            textFormat: TextEdit.PlainText
            text: shareDialog.dialog.text
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            font.pixelSize: 14
            color: shareDialog.Material.foreground
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "shareDialogCopy"
                text: "Kopieren"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: shareDialog.dialog.copy()
            }
            Button {
                objectName: "shareDialogClose"
                text: "Schließen"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: shareDialog.dialog.dismiss()
            }
        }
    }
}
