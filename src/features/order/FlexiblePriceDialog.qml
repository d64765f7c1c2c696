import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The price of a product sold at a price typed in, with an optional note.
Pane {
    id: view

    required property FlexiblePriceDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    objectName: "flexiblePriceDialog"
    implicitWidth: Math.min(400, view.Window.width > 0 ? view.Window.width - 32 : 400)
    padding: 20
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: view.theme.dialogColor
    }

    Component.onCompleted: priceField.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            text: view.dialog.title
            font.pixelSize: 20
            font.bold: true
            elide: Text.ElideRight
        }
        Label {
            textFormat: Text.PlainText
            text: "Preis (€)"
            font.pixelSize: 13
            opacity: 0.8
        }
        TextField {
            id: priceField
            objectName: "priceField"
            Layout.fillWidth: true
            placeholderText: "z.B. 12.00"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            Accessible.name: "Preis (€)"
            onAccepted: view.dialog.confirm(priceField.text, notes.text)
        }
        NotesField {
            id: notes
            Layout.fillWidth: true
            Layout.topMargin: 12
            label: "Notiz (optional)"
            hint: "z.B. Whiskey Name"
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 16
            spacing: 8
            Button {
                objectName: "cancelDialog"
                text: "Abbrechen"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.cancel()
            }
            AddButton {
                onClicked: view.dialog.confirm(priceField.text, notes.text)
            }
        }
    }
}
