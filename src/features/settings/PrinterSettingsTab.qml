import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Drucker": where this device prints. The branch's printer, or a local printer with its type,
// paper width, kitchen and bar slips and the cash drawer, and the card of the local type.
SettingsTabPage {
    id: tab

    required property UnifiedSettingsScreenState settings
    readonly property var connectionTypes: ["network", "usb", "bluetooth"]
    readonly property bool local: !settings.useBackendPrinter

    SettingsCard {
        objectName: "printerSourceCard"
        title: "Druckerquelle"
        iconName: "print"

        SettingsSwitchRow {
            objectName: "useBackendPrinter"
            title: "Drucker aus Standort verwenden"
            subtitle: "Standard: Backend-Drucker aus dem ausgewählten Standort verwenden"
            checked: tab.settings.useBackendPrinter
            onToggled: on => tab.settings.setUseBackendPrinter(on)
        }

        BackendPrinterPanel {
            visible: !tab.local
            settings: tab.settings
        }

        ColumnLayout {
            objectName: "localSettings"
            visible: tab.local
            Layout.fillWidth: true
            spacing: 10

            Label {
                textFormat: Text.PlainText
                text: "Lokale Druckart"
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            ComboBox {
                id: typeBox
                objectName: "connectionTypeBox"
                PageActions.marked: true
                Layout.fillWidth: true
                Accessible.name: "Lokale Druckart"
                model: ["LAN / Netzwerk (Epson)", "USB", "Bluetooth (Epson)"]
                currentIndex: tab.connectionTypes.indexOf(tab.settings.connectionType)
                displayText: currentIndex < 0 ? "" : currentText
                onActivated: index => {
                    tab.settings.setConnectionType(tab.connectionTypes[index]);
                    currentIndex = Qt.binding(() => tab.connectionTypes.indexOf(tab.settings.connectionType));
                }
            }

            ColumnLayout {
                objectName: "modelChoice"
                visible: tab.settings.knownConnectionType
                Layout.fillWidth: true
                spacing: 6
                Label {
                    textFormat: Text.PlainText
                    text: "Drucker-Modell (Bonbreite)"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                ComboBox {
                    id: modelBox
                    objectName: "modelBox"
                    PageActions.marked: true
                    Layout.fillWidth: true
                    Accessible.name: "Drucker-Modell (Bonbreite)"
                    model: tab.settings.modelLabels
                    currentIndex: tab.settings.selectedModel
                    onActivated: index => {
                        tab.settings.setSelectedModel(index);
                        currentIndex = Qt.binding(() => tab.settings.selectedModel);
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "TM-M30 / 80mm Drucker: 48 Zeichen • TM-M20II / TM-T88VII: 42 Zeichen"
                    font.pixelSize: 12
                    color: "#9E9E9E"
                    wrapMode: Text.Wrap
                }
            }

            SettingsSwitchRow {
                objectName: "kitchenBar"
                title: "Lokaler Drucker druckt auch Küche & Theke"
                subtitle: "Aus: nur Rechnungen • Küchen-/Thekenbons gehen an die Backend-Netzwerkdrucker"
                checked: tab.settings.localPrinterHandlesKitchenBar
                onToggled: on => tab.settings.setLocalPrinterHandlesKitchenBar(on)
            }

            MenuSeparator { Layout.fillWidth: true }

            SettingsSwitchRow {
                objectName: "cashDrawer"
                title: "Kassenlade aktivieren"
                subtitle: "Sendet bei Barzahlung ein ESC/POS Drawer-Kick-Signal an den Drucker.\n"
                          + "Kassenlade muss am DK-Anschluss (RJ11) angeschlossen sein."
                checked: tab.settings.cashDrawerEnabled
                onToggled: on => tab.settings.setCashDrawerEnabled(on)
            }

            ColumnLayout {
                objectName: "drawerPinRow"
                visible: tab.settings.cashDrawerEnabled
                Layout.fillWidth: true
                spacing: 10
                RowLayout {
                    spacing: 12
                    Label {
                        textFormat: Text.PlainText
                        text: "Drawer-Pin:"
                        font.pixelSize: 14
                    }
                    Repeater {
                        model: ["Pin 2", "Pin 5"]
                        delegate: Button {
                            id: pinButton
                            required property string modelData
                            required property int index
                            objectName: "drawerPin" + index
                            PageActions.marked: true
                            text: modelData
                            checkable: false
                            highlighted: tab.settings.cashDrawerPin === index
                            Accessible.description: highlighted ? "ausgewählt" : ""
                            Accessible.onPressAction: clicked()
                            onClicked: tab.settings.setCashDrawerPin(index)
                        }
                    }
                }
                SettingsBusyButton {
                    objectName: "testCashDrawer"
                    Layout.fillWidth: true
                    text: "Kassenlade testen"
                    iconName: "point_of_sale"
                    onClicked: tab.settings.testCashDrawer()
                }
            }
        }
    }

    UsbPrinterCard {
        visible: tab.local && tab.settings.connectionType === "usb"
        settings: tab.settings
    }
    BluetoothPrinterCard {
        visible: tab.local && tab.settings.connectionType === "bluetooth"
        settings: tab.settings
    }
    NetworkPrinterCard {
        visible: tab.local && tab.settings.connectionType === "network"
        settings: tab.settings
    }
}
