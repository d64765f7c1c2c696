pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Zahlungsart ändern": the invoice, its current method and a drop-down of the loaded methods.
// The methods' names come from the backend: every text of the drop-down is a plain label.
Pane {
    id: paymentDialog

    required property ChangePaymentDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    objectName: "changePaymentDialog"
    implicitWidth: Math.min(440, paymentDialog.Window.width > 0 ? paymentDialog.Window.width - 32 : 440)
    padding: 24
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: paymentDialog.theme.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: "Zahlungsart ändern"
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "paymentDialogInvoice"
            Layout.fillWidth: true
            text: "Rechnung " + paymentDialog.dialog.invoiceNumber
            textFormat: Text.PlainText
            font.pixelSize: 15
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
        Label {
            objectName: "paymentDialogCurrent"
            Layout.fillWidth: true
            text: "Aktuelle Zahlungsart: " + paymentDialog.dialog.currentMethod
            textFormat: Text.PlainText
            font.pixelSize: 14
            opacity: 0.8
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: "Neue Zahlungsart"
            textFormat: Text.PlainText
            font.pixelSize: 13
            opacity: 0.8
        }
        ComboBox {
            id: methodBox
            objectName: "paymentMethodBox"
            Layout.fillWidth: true
            model: paymentDialog.dialog.methods
            currentIndex: paymentDialog.dialog.selectedIndex
            Accessible.name: "Neue Zahlungsart"
            onActivated: index => paymentDialog.dialog.choose(index)
            contentItem: Label {
                leftPadding: 12
                text: methodBox.currentIndex >= 0 ? methodBox.displayText : ""
                textFormat: Text.PlainText
                font.pixelSize: 15
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            delegate: ItemDelegate {
                id: entry
                required property string modelData
                required property int index
                width: methodBox.width
                text: modelData
                highlighted: methodBox.highlightedIndex === index
                contentItem: Label {
                    text: entry.modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.bold: paymentDialog.dialog.selectedIndex === entry.index
                    elide: Text.ElideRight
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 4
            spacing: 8
            Button {
                objectName: "paymentDialogAbort"
                text: "Abbrechen"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: paymentDialog.dialog.cancel()
            }
            FilledButton {
                objectName: "paymentDialogConfirm"
                text: "Ändern"
                onClicked: paymentDialog.dialog.confirm()
            }
        }
    }
}
