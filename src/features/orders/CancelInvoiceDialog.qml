pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Rechnung stornieren": the question, the preset reasons as full-width buttons (the chosen one
// highlighted) and a two-line field for a reason of one's own.
Pane {
    id: cancelDialog

    required property CancelInvoiceDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    OrderColors { id: colours }

    objectName: "cancelInvoiceDialog"
    implicitWidth: Math.min(460, cancelDialog.Window.width > 0 ? cancelDialog.Window.width - 32 : 460)
    implicitHeight: Math.min(content.implicitHeight + topPadding + bottomPadding,
                             cancelDialog.Window.height > 0 ? cancelDialog.Window.height - 32 : 10000)
    padding: 24
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: cancelDialog.theme.dialogColor
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        spacing: 12

        Label {
            objectName: "cancelDialogTitle"
            Layout.fillWidth: true
            text: "Rechnung stornieren"
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.Wrap
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: body.implicitHeight
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                width: scroller.width
                spacing: 8

                Label {
                    objectName: "cancelDialogText"
                    Layout.fillWidth: true
                    text: "Rechnung " + cancelDialog.dialog.invoiceNumber + " stornieren?"
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                }
                Label {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: "Grund wählen:"
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: true
                }
                Repeater {
                    model: cancelDialog.dialog.presets
                    delegate: Button {
                        id: preset
                        required property string modelData
                        required property int index
                        readonly property bool chosen: cancelDialog.dialog.selectedPreset === index
                        objectName: "cancelPreset_" + index
                        Layout.fillWidth: true
                        text: modelData
                        flat: !chosen
                        highlighted: chosen
                        Accessible.description: chosen ? "ausgewählt" : ""
                        Accessible.onPressAction: clicked()
                        onClicked: cancelDialog.dialog.choosePreset(index)
                        background: Rectangle {
                            implicitHeight: 44
                            radius: 8
                            color: preset.chosen ? colours.tint(colours.red, 0.15) : "transparent"
                            border.width: preset.chosen ? 2 : 1
                            border.color: preset.chosen ? colours.red : colours.tint(colours.grey, 0.6)
                        }
                        contentItem: Label {
                            text: preset.text
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            font.bold: preset.chosen
                            color: preset.chosen ? colours.red : cancelDialog.Material.foreground
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: "Oder eigenen Grund eingeben"
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    opacity: 0.8
                }
                TextArea {
                    id: reasonField
                    objectName: "cancelReasonField"
                    Layout.fillWidth: true
                    // Two lines high.
                    Layout.preferredHeight: 2 * font.pixelSize * 1.4 + topPadding + bottomPadding
                    text: cancelDialog.dialog.reason
                    wrapMode: TextArea.Wrap
                    Accessible.name: "Oder eigenen Grund eingeben"
                    onTextChanged: if (text !== cancelDialog.dialog.reason) cancelDialog.dialog.editReason(text)
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "cancelDialogAbort"
                text: "Abbrechen"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: cancelDialog.dialog.cancel()
            }
            Button {
                id: confirmButton
                objectName: "cancelDialogConfirm"
                text: "Stornieren"
                Accessible.onPressAction: clicked()
                onClicked: cancelDialog.dialog.confirm()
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
                    implicitWidth: 120
                    radius: 10
                    color: confirmButton.down ? "#C62828" : colours.red
                }
            }
        }
    }
}
