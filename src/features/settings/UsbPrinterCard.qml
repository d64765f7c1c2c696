pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The local USB printer: the printers the last scan found, each with "Verbinden", or the
// printer the screen is connected to with its test print and "Trennen".
SettingsCard {
    id: card

    required property UnifiedSettingsScreenState settings

    title: "USB-Drucker"
    iconName: "usb"
    iconColor: settings.usbConnected ? "#4CAF50" : (dark ? "white" : "black")

    ColumnLayout {
        objectName: "usbScanView"
        visible: !card.settings.usbConnected
        Layout.fillWidth: true
        spacing: 10

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: card.settings.isScanningUsb
            running: visible
        }
        ColumnLayout {
            objectName: "usbNoDevices"
            visible: !card.settings.isScanningUsb && card.settings.usbDevices.length === 0
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "usbScanProblem"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                // Why nothing could be listed (the system's printer tools missing), else that
                // nothing was found.
                text: card.settings.usbScanProblem.length > 0 ? card.settings.usbScanProblem : "Keine USB-Geräte gefunden."
                color: card.settings.usbScanProblem.length > 0 ? "#F44336" : "#9E9E9E"
                wrapMode: Text.Wrap
            }
            Label {
                textFormat: Text.PlainText
                visible: card.settings.usbScanProblem.length === 0
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Stelle sicher, dass der Drucker per USB angeschlossen ist."
                color: "#9E9E9E"
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }
        Repeater {
            model: card.settings.isScanningUsb ? [] : card.settings.usbDevices
            delegate: Rectangle {
                id: deviceRow
                required property var modelData
                Layout.fillWidth: true
                implicitHeight: rowLayout.implicitHeight + 20
                radius: 10
                color: "transparent"
                border.color: card.dark ? "#5A5A5A" : "#D0D0D0"
                border.width: 1
                RowLayout {
                    id: rowLayout
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 10
                    spacing: 12
                    MaterialIcon {
                        name: "usb"
                        size: 24
                        color: "#2196F3"
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            textFormat: Text.PlainText
                            objectName: "usbDeviceName"
                            Layout.fillWidth: true
                            text: deviceRow.modelData.name
                            font.pixelSize: 15
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: deviceRow.modelData.driverName
                            font.pixelSize: 12
                            color: "#9E9E9E"
                            elide: Text.ElideRight
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: "Port: " + deviceRow.modelData.portName
                            font.pixelSize: 12
                            color: "#9E9E9E"
                            elide: Text.ElideRight
                        }
                    }
                    SettingsBusyButton {
                        objectName: "connectUsbDevice"
                        // While a connect runs: only the progress indicator.
                        text: card.settings.isConnectingUsb ? "" : "Verbinden"
                        busy: card.settings.isConnectingUsb
                        enabled: !card.settings.isConnectingUsb
                        onClicked: card.settings.connectUsbPrinter(deviceRow.modelData.name)
                    }
                }
            }
        }
        SettingsBusyButton {
            objectName: "scanUsb"
            Layout.fillWidth: true
            text: "Nach USB-Geräten suchen"
            iconName: "search"
            busy: card.settings.isScanningUsb
            busyText: "Suche..."
            enabled: !card.settings.isScanningUsb
            onClicked: card.settings.scanUsbDevices()
        }
    }

    ColumnLayout {
        objectName: "usbConnectedView"
        visible: card.settings.usbConnected
        Layout.fillWidth: true
        spacing: 10

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: connected.implicitHeight + 24
            radius: 10
            color: Qt.rgba(0.30, 0.69, 0.31, 0.12)
            border.color: "#4CAF50"
            border.width: 1
            RowLayout {
                id: connected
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
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        textFormat: Text.PlainText
                        text: "Verbunden"
                        font.pixelSize: 15
                        font.bold: true
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "usbConnectedName"
                        Layout.fillWidth: true
                        text: card.settings.usbConnectedName
                        font.pixelSize: 14
                        elide: Text.ElideRight
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "usbConnectedDriver"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: card.settings.usbConnectedDriver
                        font.pixelSize: 12
                        color: "#9E9E9E"
                        elide: Text.ElideRight
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SettingsBusyButton {
                objectName: "testUsbPrinter"
                Layout.fillWidth: true
                text: "Test-Druck"
                iconName: "print"
                busy: card.settings.isTesting
                busyText: "Drucke..."
                enabled: !card.settings.isTesting
                onClicked: card.settings.testUsbPrinter()
            }
            SettingsBusyButton {
                objectName: "disconnectUsb"
                Layout.fillWidth: true
                text: "Trennen"
                iconName: "link_off"
                tint: "#F44336"
                onClicked: card.settings.disconnectUsbPrinter()
            }
        }
    }
}
