import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// Asks before a day closing is stored, with or without its receipt.
Pane {
    id: view

    required property CreateTurnoverDialogState dialog

    // Never wider than the window; the buttons stack when they do not fit side by side.
    implicitWidth: Math.min(560, view.Window.width > 0 ? view.Window.width - 32 : 560)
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
            text: "Tagesabschluss erstellen"
            font.pixelSize: 22
            font.bold: true
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            objectName: "createTurnoverQuestion"
            text: view.dialog.question
            font.pixelSize: 16
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            text: "Es werden alle noch nicht abgerechneten Bestellungen bis zu diesem Datum eingeschlossen."
            font.pixelSize: 13
            color: "#9E9E9E"
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            text: "Stornierte Bestellungen werden automatisch ausgeschlossen."
            font.pixelSize: 13
            color: "#9E9E9E"
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        // The main action first: laid out from the right, stacked on top when they do not fit.
        DialogButtonRow {
            id: buttons
            Layout.fillWidth: true
            Layout.topMargin: 8

            Button {
                id: printButton
                objectName: "createTurnoverWithPrint"
                Layout.fillWidth: buttons.stacked
                text: "Abschließen & Bondrucken"
                highlighted: true
                // The day panel's green: the theme's own highlight is white in the dark theme.
                Material.background: "#43A047"
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.closeWithPrint()
                // A plain label: the button's own would take "&" as a shortcut mark.
                contentItem: Label {
                    textFormat: Text.PlainText
                    text: printButton.text
                    font.pixelSize: printButton.font.pixelSize
                    font.weight: Font.Medium
                    font.capitalization: Font.AllUppercase
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Button {
                objectName: "createTurnoverWithoutPrint"
                Layout.fillWidth: buttons.stacked
                text: "Ohne Bondruck abschließen"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.closeWithoutPrint()
            }
            Button {
                objectName: "cancelCreateTurnover"
                Layout.fillWidth: buttons.stacked
                text: "Abbrechen"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.cancel()
            }
        }
    }
}
