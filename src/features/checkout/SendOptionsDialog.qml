import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Senden": one full-width button per channel of the digital receipt, and "Abbrechen".
Pane {
    id: sendDialog

    required property SendOptionsDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    implicitWidth: 420
    padding: 24
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: sendDialog.Material.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            textFormat: Text.PlainText
            objectName: "sendDialogTitle"
            text: "Senden"
            font.pixelSize: 20
            font.bold: true
            Layout.fillWidth: true
            Layout.bottomMargin: 4
        }

        // The messenger has no icon in the icon font: a green disc with a handset stands for it.
        CheckoutActionButton {
            objectName: "sendWhatsApp"
            Layout.fillWidth: true
            text: "WhatsApp senden"
            iconName: "call"
            fillColour: "#25D366"
            textColour: "white"
            onClicked: sendDialog.dialog.choose("whatsapp")
        }
        CheckoutActionButton {
            objectName: "sendSms"
            Layout.fillWidth: true
            text: "SMS senden"
            iconName: "chat_bubble"
            fillColour: sendDialog.theme.primary
            textColour: sendDialog.theme.onPrimary
            onClicked: sendDialog.dialog.choose("sms")
        }
        CheckoutActionButton {
            objectName: "sendEmail"
            Layout.fillWidth: true
            text: "E-Mail senden"
            iconName: "email"
            fillColour: sendDialog.theme.secondary
            textColour: sendDialog.theme.onSecondary
            onClicked: sendDialog.dialog.choose("email")
        }
        Button {
            objectName: "sendDialogCancel"
            text: "Abbrechen"
            flat: true
            Layout.alignment: Qt.AlignRight
            Accessible.onPressAction: clicked()
            onClicked: sendDialog.dialog.dismiss()
        }
    }
}
