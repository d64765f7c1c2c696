import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// SumUp: whether a merchant is logged in on this device, and the button to log in or out.
SettingsCard {
    id: card

    required property PaymentSettingsScreenState payment
    readonly property bool loggedIn: payment.sumUpLoggedIn

    objectName: "sumUpCard"
    title: "SumUp Integration"
    iconName: "credit_card"
    iconColor: "#2196F3"

    RowLayout {
        spacing: 10
        MaterialIcon {
            name: card.loggedIn ? "check_circle" : "error_outline"
            size: 22
            color: card.loggedIn ? "#4CAF50" : "#FF9800"
        }
        Label {
            textFormat: Text.PlainText
            objectName: "sumUpStatus"
            text: card.loggedIn ? "Angemeldet" : "Nicht angemeldet"
            font.pixelSize: 15
            font.weight: Font.Medium
        }
    }

    PaymentActionButton {
        objectName: "sumUpLogout"
        visible: card.loggedIn
        Layout.fillWidth: true
        text: "Abmelden"
        iconName: "logout"
        outlined: true
        onClicked: card.payment.sumUpLogout()
    }
    PaymentActionButton {
        objectName: "sumUpLogin"
        visible: !card.loggedIn
        Layout.fillWidth: true
        text: "Bei SumUp anmelden"
        iconName: "login"
        fillColour: "#2196F3"
        onClicked: card.payment.sumUpLogin()
    }
}
