pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The device settings ("/settings"): printers, payment terminals and this device's switches,
// one tab each. The back arrow returns to where the screen was opened from.
Page {
    id: screen
    objectName: "UnifiedSettingsScreen"

    property RoutePage page
    readonly property bool dark: Material.theme === Material.Dark
    readonly property themePalette theme: AppTheme.themeFor(dark)

    background: Rectangle { color: screen.theme.pageBackground }

    UnifiedSettingsScreenState {
        id: unifiedSettings
        objectName: "settingsState"
        page: screen.page
    }

    header: Rectangle {
        implicitHeight: headerColumn.implicitHeight
        color: screen.theme.surface

        ColumnLayout {
            id: headerColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                Layout.leftMargin: 4
                spacing: 4
                IconToolButton {
                    objectName: "backButton"
                    iconName: "arrow_back"
                    iconColour: screen.theme.onSurface
                    tip: "Zurück"
                    onClicked: unifiedSettings.back()
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "screenTitle"
                    Layout.fillWidth: true
                    text: "Einstellungen"
                    color: screen.theme.onSurface
                    font.pixelSize: 20
                    font.bold: true
                }
            }

            TabBar {
                id: tabs
                objectName: "settingsTabs"
                Layout.fillWidth: true
                // The payment tab loads its settings each time it comes into view.
                onCurrentIndexChanged: paymentTab.setShown(currentIndex === 1)
                Component.onCompleted: paymentTab.setShown(currentIndex === 1)
                Material.accent: screen.theme.primary
                background: Rectangle {
                    color: screen.theme.surface
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: screen.theme.divider
                    }
                }
                SettingsTabButton {
                    objectName: "printerTab"
                    text: "Drucker"
                    iconName: "print"
                }
                SettingsTabButton {
                    objectName: "paymentTab"
                    text: "Zahlungen"
                    iconName: "payment"
                }
                SettingsTabButton {
                    objectName: "deviceTab"
                    text: "Gerät"
                    iconName: "devices"
                }
            }
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: tabs.currentIndex

        PrinterSettingsTab {
            objectName: "printerSettings"
            settings: unifiedSettings
        }
        PaymentSettingsTab {
            id: paymentTab
            objectName: "paymentSettings"
            page: screen.page
        }
        DeviceSettingsTab {
            objectName: "deviceSettings"
            settings: unifiedSettings
        }
    }
}
