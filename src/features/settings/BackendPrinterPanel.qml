pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The printer that the backend assigns to the selected branch, with its test print.
ColumnLayout {
    id: panel

    required property UnifiedSettingsScreenState settings
    readonly property var info: settings.backendPrinter
    readonly property bool dark: Material.theme === Material.Dark

    Layout.fillWidth: true
    spacing: 10

    BusyIndicator {
        objectName: "backendPrinterLoading"
        Layout.alignment: Qt.AlignHCenter
        visible: panel.info.kind === "loading"
        running: visible
    }

    SettingsInfoTile {
        objectName: "backendPrinterNotice"
        visible: panel.info.kind === "noBranch" || panel.info.kind === "noPrinter" || panel.info.kind === "error"
        tint: panel.info.kind === "error" ? "#F44336" : "#FF9800"
        iconName: panel.info.kind === "error" ? "error_outline" : "info"
        title: panel.info.title ?? ""
        text: panel.info.text ?? ""
    }

    Rectangle {
        objectName: "backendPrinterBox"
        visible: panel.info.kind === "printer"
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight + 28
        radius: 10
        color: "transparent"
        border.color: panel.dark ? "#5A5A5A" : "#D0D0D0"
        border.width: 1

        ColumnLayout {
            id: box
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 14
            spacing: 8

            RowLayout {
                spacing: 8
                MaterialIcon {
                    name: "print"
                    size: 22
                    color: "#2196F3"
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "backendPrinterHeader"
                    Layout.fillWidth: true
                    text: panel.info.header ?? ""
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
            }
            SettingsKeyValueRow { label: "Name"; value: panel.info.name ?? "" }
            SettingsKeyValueRow { label: "IP-Adresse"; value: panel.info.ipAddress ?? "" }
            SettingsKeyValueRow { label: "Port"; value: panel.info.port ?? "" }
            SettingsKeyValueRow { label: "Modell"; value: panel.info.model ?? "" }

            SettingsBusyButton {
                objectName: "testBackendPrinter"
                Layout.alignment: Qt.AlignRight
                text: "Test-Druck"
                iconName: "print"
                busy: panel.settings.isTesting
                busyText: "Drucke…"
                enabled: !panel.settings.isTesting
                onClicked: panel.settings.testBackendPrinter()
            }
        }
    }
}
