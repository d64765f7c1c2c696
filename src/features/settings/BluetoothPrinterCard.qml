pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The local Bluetooth printer: the scan and the devices it saw (by name only; nothing here
// stores a Bluetooth printer), or a printer saved earlier with its test print and "Trennen".
SettingsCard {
    id: card

    required property UnifiedSettingsScreenState settings
    readonly property bool hasSaved: settings.savedBluetoothName.length > 0

    title: "Bluetooth-Drucker (Epson)"
    iconName: "bluetooth"

    Label {
        textFormat: Text.PlainText
        objectName: "bluetoothUnavailable"
        visible: !card.settings.bluetoothAvailable
        Layout.fillWidth: true
        text: "Bluetooth auf diesem Gerät nicht verfügbar."
        color: "#9E9E9E"
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        objectName: "bluetoothScanView"
        visible: card.settings.bluetoothAvailable && !card.hasSaved
        Layout.fillWidth: true
        spacing: 8
        SettingsBusyButton {
            objectName: "scanBluetooth"
            Layout.fillWidth: true
            text: "Nach Bluetooth-Geräten suchen"
            iconName: "bluetooth_searching"
            busy: card.settings.isScanningBluetooth
            busyText: "Suche..."
            enabled: !card.settings.isScanningBluetooth
            onClicked: card.settings.startBluetoothScan()
        }
        Repeater {
            model: card.settings.bluetoothScanResults
            delegate: RowLayout {
                id: resultRow
                required property string modelData
                Layout.fillWidth: true
                spacing: 10
                MaterialIcon {
                    name: "bluetooth"
                    size: 20
                    color: "#2196F3"
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "bluetoothResult"
                    Layout.fillWidth: true
                    text: resultRow.modelData
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
            }
        }
    }

    ColumnLayout {
        objectName: "bluetoothSavedView"
        visible: card.settings.bluetoothAvailable && card.hasSaved
        Layout.fillWidth: true
        spacing: 10
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: saved.implicitHeight + 24
            radius: 10
            color: Qt.rgba(0.30, 0.69, 0.31, 0.12)
            border.color: "#4CAF50"
            border.width: 1
            RowLayout {
                id: saved
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 12
                spacing: 12
                MaterialIcon {
                    name: "check_circle"
                    size: 28
                    color: "#4CAF50"
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "bluetoothSavedName"
                    Layout.fillWidth: true
                    text: card.settings.savedBluetoothName
                    font.pixelSize: 15
                    font.bold: true
                    elide: Text.ElideRight
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SettingsBusyButton {
                objectName: "testBluetoothPrinter"
                Layout.fillWidth: true
                text: "Test-Druck"
                iconName: "print"
                enabled: !card.settings.isTesting
                onClicked: card.settings.testBluetoothPrinter()
            }
            SettingsBusyButton {
                objectName: "disconnectBluetooth"
                Layout.fillWidth: true
                text: "Trennen"
                iconName: "link_off"
                tint: "#F44336"
                onClicked: card.settings.disconnectBluetoothPrinter()
            }
        }
    }
}
