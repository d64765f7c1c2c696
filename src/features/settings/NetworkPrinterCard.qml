import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The local network printer: address and port as typed (stored only by "Speichern"), its test
// print and the save button.
SettingsCard {
    id: card

    required property UnifiedSettingsScreenState settings

    title: "Netzwerk-Drucker"
    iconName: "lan"

    PlatformTextField {
        objectName: "ipField"
        Layout.fillWidth: true
        label: "Drucker IP-Adresse"
        hint: "Drucker-IP aus Backend oder lokal eingeben"
        text: card.settings.ipText
        input.inputMethodHints: Qt.ImhFormattedNumbersOnly
        onTextEdited: card.settings.ipText = text
    }
    PlatformTextField {
        objectName: "portField"
        Layout.fillWidth: true
        label: "Port"
        hint: "9100"
        text: card.settings.portText
        input.inputMethodHints: Qt.ImhDigitsOnly
        onTextEdited: card.settings.portText = text
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        SettingsBusyButton {
            objectName: "testNetworkPrinter"
            Layout.fillWidth: true
            text: "Test-Druck"
            iconName: "print"
            busy: card.settings.isTesting
            busyText: "Drucke..."
            enabled: !card.settings.isTesting
            onClicked: card.settings.testPrinter()
        }
        SettingsBusyButton {
            objectName: "saveNetworkPrinter"
            Layout.fillWidth: true
            text: "Speichern"
            iconName: "save"
            tint: "#2196F3"
            busy: card.settings.isSaving
            busyText: "Speichere..."
            enabled: !card.settings.isSaving
            onClicked: card.settings.saveConfig()
        }
    }
}
