import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Rechnung wiederherstellen": the question, what the till found at the invoice's table, and an
// orange "Wiederherstellen".
Pane {
    id: restoreDialog

    required property RestoreInvoiceDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    OrderColors { id: colours }

    objectName: "restoreInvoiceDialog"
    implicitWidth: Math.min(440, restoreDialog.Window.width > 0 ? restoreDialog.Window.width - 32 : 440)
    padding: 24
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: restoreDialog.theme.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: "Rechnung wiederherstellen"
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "restoreDialogText"
            Layout.fillWidth: true
            text: restoreDialog.dialog.text
            textFormat: Text.PlainText
            font.pixelSize: 15
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
        Label {
            objectName: "restoreDialogTableNote"
            Layout.fillWidth: true
            visible: text !== ""
            text: restoreDialog.dialog.tableNote
            textFormat: Text.PlainText
            font.pixelSize: 15
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            padding: 12
            background: Rectangle {
                radius: 10
                color: colours.tint(colours.orange, 0.18)
                border.width: 1
                border.color: colours.orange
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "restoreDialogAbort"
                text: "Abbrechen"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: restoreDialog.dialog.cancel()
            }
            Button {
                id: confirmButton
                objectName: "restoreDialogConfirm"
                text: "Wiederherstellen"
                Accessible.onPressAction: clicked()
                onClicked: restoreDialog.dialog.confirm()
                contentItem: Label {
                    text: confirmButton.text
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 15
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitHeight: 40
                    radius: 10
                    color: confirmButton.down ? Qt.darker(colours.orange, 1.15) : colours.orange
                }
            }
        }
    }
}
