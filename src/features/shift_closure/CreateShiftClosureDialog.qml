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

    // Never wider than the window; the buttons stack when they do not fit side by side.
    implicitWidth: Math.min(660, view.Window.width > 0 ? view.Window.width - 32 : 660)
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

        // The main action first: laid out from the right, stacked on top when they do not fit.
        DialogButtonRow {
            id: buttons
            Layout.fillWidth: true
            Layout.topMargin: 8

            Button {
                id: printButton
                objectName: "shiftClosureWithPrint"
                Layout.fillWidth: buttons.stacked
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
            Button {
                objectName: "shiftClosureWithoutPrint"
                Layout.fillWidth: buttons.stacked
                text: "Ohne Bondruck abschließen"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.closeWithoutPrint()
            }
            Button {
                objectName: "cancelShiftClosure"
                Layout.fillWidth: buttons.stacked
                text: "Abbrechen"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.cancel()
            }
        }
    }
}
