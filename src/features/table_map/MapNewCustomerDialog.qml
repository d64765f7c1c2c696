import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The customer section's "Neuer Kunde": the customer type, the company name (businesses only),
// first and last name, e-mail and telephone; "Erstellen" (off while its request runs) and
// "Abbrechen". At most 500 × 700 px; the fields scroll.
Pane {
    id: form

    required property NewCustomerDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property real screenWidth: form.Window.width > 0 ? form.Window.width : 1280
    readonly property real screenHeight: form.Window.height > 0 ? form.Window.height : 800

    objectName: "mapNewCustomerDialog"
    implicitWidth: Math.min(500, screenWidth - 32)
    implicitHeight: Math.min(700, screenHeight - 32, fields.implicitHeight + topPadding + bottomPadding)
    padding: 20
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: form.theme.dialogColor
    }

    Flickable {
        anchors.fill: parent
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: fields
            width: parent.width
            spacing: 12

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
                    objectName: "mapNewCustomerClose"
                    Accessible.name: "Schließen"
                    Accessible.onPressAction: clicked()
                    onClicked: form.dialog.cancel()
                    contentItem: MaterialIcon { name: "close"; size: 22; color: form.theme.onSurface }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Label {
                    textFormat: Text.PlainText
                    text: "Kundentyp"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    opacity: 0.85
                }
                ComboBox {
                    objectName: "mapNewCustomerType"
                    Layout.fillWidth: true
                    Accessible.name: "Kundentyp"
                    textRole: "label"
                    valueRole: "value"
                    model: [{ value: "private", label: "Privatperson" }, { value: "business", label: "Unternehmen" }]
                    currentIndex: form.dialog.type === "business" ? 1 : 0
                    onActivated: index => form.dialog.type = index === 1 ? "business" : "private"
                }
            }

            PlatformTextField {
                objectName: "mapNewCustomerCompany"
                visible: form.dialog.type === "business"
                Layout.fillWidth: true
                label: "Firmenname *"
                hint: "Firmenname"
                text: form.dialog.companyName
                onTextEdited: form.dialog.companyName = text
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                PlatformTextField {
                    objectName: "mapNewCustomerFirstName"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: "Vorname *"
                    hint: "Vorname"
                    text: form.dialog.firstName
                    onTextEdited: form.dialog.firstName = text
                }
                PlatformTextField {
                    objectName: "mapNewCustomerLastName"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: "Nachname *"
                    hint: "Nachname"
                    text: form.dialog.lastName
                    onTextEdited: form.dialog.lastName = text
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                PlatformTextField {
                    objectName: "mapNewCustomerEmail"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: "E-Mail"
                    hint: "kunde@beispiel.de"
                    accessibleName: "E-Mail"
                    text: form.dialog.email
                    onTextEdited: form.dialog.email = text
                }
                PlatformTextField {
                    objectName: "mapNewCustomerPhone"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: "Telefon"
                    hint: "+49 711 1234567"
                    accessibleName: "Telefon"
                    text: form.dialog.phone
                    onTextEdited: form.dialog.phone = text
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 12
                FilledButton {
                    objectName: "mapNewCustomerCreate"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    implicitHeight: 48
                    text: "Erstellen"
                    enabled: !form.dialog.isCreating
                    Accessible.description: enabled ? "" : "deaktiviert"
                    onClicked: form.dialog.create()
                }
                Button {
                    objectName: "mapNewCustomerCancel"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 48
                    text: "Abbrechen"
                    flat: true
                    Accessible.onPressAction: clicked()
                    onClicked: form.dialog.cancel()
                    background: Rectangle {
                        radius: 4
                        color: "transparent"
                        border.width: 1
                        border.color: form.theme.divider
                    }
                }
            }
        }
    }
}
