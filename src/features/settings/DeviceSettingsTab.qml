import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Gerät": the two switches of this device and the server it talks to.
SettingsTabPage {
    id: tab

    required property UnifiedSettingsScreenState settings

    SettingsCard {
        title: "Geräteeinstellungen"
        iconName: "devices"

        DeviceSwitchSetting {
            objectName: "lockAfterCheckout"
            title: "Nach Bestellung sperren"
            subtitle: "Nach jedem Absenden erneut PIN/Benutzer wählen."
            row: tab.settings.lockAfterCheckout
            onToggled: on => tab.settings.setLockAfterCheckout(on)
        }
        MenuSeparator { Layout.fillWidth: true }
        DeviceSwitchSetting {
            objectName: "showAllCategories"
            title: "Alle Kategorien anzeigen"
            subtitle: "Zeigt alle Produkte einer Meta-Kategorie mit Kategorie-Überschriften an."
            row: tab.settings.showAllCategories
            onToggled: on => tab.settings.setShowAllCategories(on)
        }
    }

    SettingsCard {
        title: "Server-Konfiguration"
        iconName: "dns"

        Label {
            textFormat: Text.PlainText
            text: "Server:"
            font.pixelSize: 12
            color: "#9E9E9E"
        }
        Label {
            textFormat: Text.PlainText
            objectName: "serverText"
            Layout.fillWidth: true
            text: tab.settings.serverText
            font.pixelSize: 15
            wrapMode: Text.WrapAnywhere
        }
    }
}
