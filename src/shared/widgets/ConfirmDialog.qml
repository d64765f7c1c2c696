import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// A question with a cancel and a confirm action.
Pane {
    id: confirmDialog

    required property ConfirmDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    objectName: "confirmDialog"
    implicitWidth: Math.min(440, confirmDialog.Window.width > 0 ? confirmDialog.Window.width - 32 : 440)
    padding: 24
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: confirmDialog.theme.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: confirmDialog.dialog.title
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "confirmDialogText"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: confirmDialog.dialog.text
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "confirmDialogCancel"
                text: confirmDialog.dialog.cancelLabel
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: confirmDialog.dialog.cancel()
            }
            Button {
                id: confirmButton
                objectName: "confirmDialogConfirm"
                text: confirmDialog.dialog.confirmLabel
                Accessible.onPressAction: clicked()
                onClicked: confirmDialog.dialog.confirm()
                contentItem: Label {
                    textFormat: Text.PlainText
                    text: confirmButton.text
                    // On the theme's primary, which is light in the dark theme.
                    color: confirmDialog.dialog.destructive ? "white" : confirmDialog.theme.onPrimary
                    font.pixelSize: 15
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitHeight: 40
                    radius: 10
                    color: confirmDialog.dialog.destructive ? (confirmButton.down ? "#C62828" : "#E53935")
                                                           : (confirmButton.down ? Qt.darker(confirmDialog.theme.primary, 1.15) : confirmDialog.theme.primary)
                }
            }
        }
    }
}
