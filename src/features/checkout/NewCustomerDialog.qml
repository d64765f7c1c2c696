import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Neuer Kunde": private person or business, names, contact and address; "Kunde anlegen" does
// nothing until some name is given.
Pane {
    id: form

    required property NewCustomerDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    implicitWidth: 480
    implicitHeight: Math.min(600, fields.implicitHeight + topPadding + bottomPadding + 8)
    padding: 20
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: form.Material.dialogColor
    }

    Flickable {
        anchors.fill: parent
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: fields
            width: parent.width
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Neuer Kunde"
                    font.pixelSize: 20
                    font.bold: true
                }
                ToolButton {
                    objectName: "newCustomerClose"
                    Accessible.name: "Schließen"
                    Accessible.onPressAction: clicked()
                    onClicked: form.dialog.dismiss()
                    contentItem: MaterialIcon { name: "close"; size: 22; color: form.theme.onSurface }
                }
            }

            RowLayout {
                spacing: 0
                Repeater {
                    model: [{ value: "private", label: "Privat" }, { value: "business", label: "Firma" }]
                    delegate: Button {
                        required property var modelData
                        checkable: true
                        checked: form.dialog.type === modelData.value
                        text: modelData.label
                        Accessible.onPressAction: clicked()
                        onClicked: form.dialog.type = modelData.value
                    }
                }
            }

            PlatformTextField {
                objectName: "newCustomerCompany"
                visible: form.dialog.type === "business"
                Layout.fillWidth: true
                label: "Firmenname *"
                text: form.dialog.companyName
                onTextEdited: form.dialog.companyName = text
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                PlatformTextField {
                    objectName: "newCustomerFirstName"
                    Layout.fillWidth: true
                    label: "Vorname *"
                    text: form.dialog.firstName
                    onTextEdited: form.dialog.firstName = text
                }
                PlatformTextField {
                    objectName: "newCustomerLastName"
                    Layout.fillWidth: true
                    label: "Nachname *"
                    text: form.dialog.lastName
                    onTextEdited: form.dialog.lastName = text
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                PlatformTextField {
                    Layout.fillWidth: true
                    label: "E-Mail"
                    text: form.dialog.email
                    onTextEdited: form.dialog.email = text
                }
                PlatformTextField {
                    Layout.fillWidth: true
                    label: "Telefon"
                    text: form.dialog.phone
                    onTextEdited: form.dialog.phone = text
                }
            }
            PlatformTextField {
                Layout.fillWidth: true
                label: "Straße + Nr."
                text: form.dialog.street
                onTextEdited: form.dialog.street = text
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                PlatformTextField {
                    Layout.fillWidth: false
                    Layout.preferredWidth: 120
                    label: "PLZ"
                    text: form.dialog.zip
                    onTextEdited: form.dialog.zip = text
                }
                PlatformTextField {
                    Layout.fillWidth: true
                    label: "Ort"
                    text: form.dialog.city
                    onTextEdited: form.dialog.city = text
                }
            }
            Button {
                objectName: "newCustomerCreate"
                Layout.fillWidth: true
                Layout.topMargin: 6
                implicitHeight: 52
                text: "Kunde anlegen"
                enabled: !form.dialog.isCreating
                opacity: form.dialog.canCreate ? 1 : 0.5
                Material.background: form.theme.primary
                Material.foreground: form.theme.onPrimary
                Accessible.onPressAction: clicked()
                onClicked: form.dialog.create()
            }
        }
    }
}
