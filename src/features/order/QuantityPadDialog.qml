pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The quantity of a long-pressed product on a keypad, with an optional note.
Pane {
    id: view

    required property QuantityPadDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    objectName: "quantityPadDialog"
    implicitWidth: 340
    padding: 20
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: view.theme.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: view.dialog.title
            font.pixelSize: 20
            font.bold: true
            elide: Text.ElideRight
        }
        Label {
            textFormat: Text.PlainText
            text: "Anzahl:"
            font.pixelSize: 14
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 64
            radius: 10
            color: "transparent"
            border.color: view.theme.fieldBorder
            Label {
                objectName: "padDisplay"
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: view.dialog.digits !== "" ? view.dialog.digits : "Anzahl"
                color: view.dialog.digits !== "" ? view.Material.foreground : view.Material.hintTextColor
                font.pixelSize: 34
                font.bold: true
            }
        }
        GridLayout {
            id: keypad
            Layout.fillWidth: true
            columns: 3
            rowSpacing: 8
            columnSpacing: 8

            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "⌫"]
                delegate: Button {
                    required property string modelData
                    id: key
                    objectName: "padKey_" + modelData
                    Layout.preferredWidth: (view.availableWidth - 2 * keypad.columnSpacing) / 3
                    Layout.preferredHeight: Layout.preferredWidth / 1.65
                    text: modelData
                    font.pixelSize: 22
                    font.bold: true
                    flat: true
                    Accessible.name: modelData === "⌫" ? "Löschen" : modelData
                    Accessible.onPressAction: clicked()
                    contentItem: Item {
                        Label {
                            visible: key.modelData !== "⌫"
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: key.modelData
                            font.pixelSize: 22
                            font.bold: true
                        }
                        MaterialIcon {
                            visible: key.modelData === "⌫"
                            anchors.centerIn: parent
                            name: "backspace"
                            size: 24
                            color: view.Material.foreground
                        }
                    }
                    background: Rectangle {
                        radius: 10
                        color: key.down ? view.theme.fieldBorder : view.theme.fieldFill
                        border.color: view.theme.fieldBorder
                    }
                    onClicked: {
                        if (modelData === "C")
                            view.dialog.clear()
                        else if (modelData === "⌫")
                            view.dialog.backspace()
                        else
                            view.dialog.appendDigit(modelData)
                    }
                }
            }
        }
        NotesField {
            id: notes
            Layout.fillWidth: true
            label: "Notiz (optional)"
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "cancelDialog"
                text: "Abbrechen"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.cancel()
            }
            AddButton {
                onClicked: view.dialog.confirm(notes.text)
            }
        }
    }
}
