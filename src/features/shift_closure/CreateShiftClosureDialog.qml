pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// Chooses the staff members of a new shift closure and closes it with or without its receipt.
Pane {
    id: view

    required property CreateShiftClosureDialogState dialog

    implicitWidth: 660
    padding: 24
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: view.Material.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            textFormat: Text.PlainText
            text: "Zwischenabschluss erstellen"
            font.pixelSize: 22
            font.bold: true
            Layout.fillWidth: true
        }

        Item {
            visible: view.dialog.listState === "loading"
            Layout.fillWidth: true
            Layout.preferredHeight: 120
            BusyIndicator {
                anchors.centerIn: parent
                running: parent.visible
            }
        }
        Label {
            textFormat: Text.PlainText
            objectName: "staffError"
            visible: view.dialog.listState === "error"
            text: "Mitarbeiter konnten nicht geladen werden."
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            objectName: "staffEmpty"
            visible: view.dialog.listState === "empty"
            text: "Keine Mitarbeiter vorhanden."
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            visible: view.dialog.listState === "list"
            text: "Mitarbeiter für den Abschluss auswählen:"
            Layout.fillWidth: true
        }
        ListView {
            id: staffList
            objectName: "staffList"
            visible: view.dialog.listState === "list"
            Layout.fillWidth: true
            Layout.preferredHeight: 240
            clip: true
            model: view.dialog.rows
            ScrollBar.vertical: ScrollBar {}
            delegate: SideCheckRow {
                required property var modelData
                width: staffList.width
                dense: true
                name: modelData.name
                checked: modelData.checked
                onToggled: view.dialog.setChecked(modelData.id, !modelData.checked)
            }
        }

        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 8

            Button {
                objectName: "cancelShiftClosure"
                text: "Abbrechen"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.cancel()
            }
            Button {
                objectName: "shiftClosureWithoutPrint"
                text: "Ohne Bondruck abschließen"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.closeWithoutPrint()
            }
            Button {
                id: printButton
                objectName: "shiftClosureWithPrint"
                text: "Abschließen & Bondrucken"
                highlighted: true
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.closeWithPrint()
                // A plain label: the button's own would take "&" as a shortcut mark.
                contentItem: Label {
                    textFormat: Text.PlainText
                    text: printButton.text
                    font.pixelSize: printButton.font.pixelSize
                    font.weight: Font.Medium
                    font.capitalization: Font.AllUppercase
                    color: printButton.Material.primaryHighlightedTextColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
