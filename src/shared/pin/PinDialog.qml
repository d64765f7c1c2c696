pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The four-digit PIN keypad of the staff and admin PIN dialogs. It shows only how many digits are
// entered; checking happens in PinDialogState.
Pane {
    id: pinDialog

    required property PinDialogState dialog

    readonly property color primary: Material.primary
    readonly property color container: Qt.rgba(primary.r, primary.g, primary.b, 0.14)

    implicitWidth: 400
    padding: 24
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: pinDialog.Material.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            textFormat: Text.PlainText
            text: pinDialog.dialog.title
            font.pixelSize: 20
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            text: pinDialog.dialog.prompt
            font.pixelSize: 14
            color: "grey"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Row {
            objectName: "pinDots"
            spacing: 16
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.bottomMargin: 8

            Repeater {
                model: 4

                delegate: Rectangle {
                    required property int index

                    width: 16
                    height: 16
                    radius: 8
                    border.width: 2
                    border.color: "grey"
                    color: index < pinDialog.dialog.enteredCount ? pinDialog.primary : "transparent"
                }
            }
        }
        Label {
            textFormat: Text.PlainText
            objectName: "pinError"
            visible: text !== ""
            text: pinDialog.dialog.errorText
            color: "#F44336"
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        GridLayout {
            id: keypad

            readonly property real keyWidth: (pinDialog.availableWidth - 2 * columnSpacing) / 3

            columns: 3
            rowSpacing: 12
            columnSpacing: 12
            Layout.fillWidth: true

            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "backspace"]

                delegate: AbstractButton {
                    id: key

                    required property string modelData
                    readonly property bool isBackspace: modelData === "backspace"

                    objectName: "pinKey_" + modelData
                    visible: true
                    enabled: modelData !== ""
                    opacity: modelData === "" ? 0 : 1
                    text: isBackspace ? "" : modelData
                    Accessible.name: isBackspace ? "Löschen" : modelData
                    Layout.preferredWidth: keypad.keyWidth
                    Layout.preferredHeight: keypad.keyWidth / 1.5
                    onClicked: isBackspace ? pinDialog.dialog.backspace() : pinDialog.dialog.enterDigit(modelData)

                    background: Rectangle {
                        radius: 8
                        color: {
                            if (!key.isBackspace)
                                return pinDialog.container
                            return pinDialog.dialog.adminStyle ? "transparent" : Qt.rgba(0.5, 0.5, 0.5, 0.16)
                        }
                        opacity: key.pressed ? 0.6 : 1
                    }
                    contentItem: Item {
                        Label {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            visible: !key.isBackspace
                            text: key.modelData
                            font.pixelSize: 24
                            font.weight: Font.DemiBold
                            color: pinDialog.primary
                        }
                        MaterialIcon {
                            anchors.centerIn: parent
                            visible: key.isBackspace
                            name: "backspace_outlined"
                            size: pinDialog.dialog.adminStyle ? 28 : 22
                            color: pinDialog.Material.foreground
                        }
                    }
                }
            }
        }
        Button {
            text: "Abbrechen"
            flat: true
            onClicked: pinDialog.dialog.cancel()
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
