pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Rechnung splitten". Wide windows: both lists side by side with their totals and the three
// actions in one row. Below 600 pixels: tabs "Am Tisch" and "Split (<n>)" over the whole width,
// "Bezahlen" and "Umbuchen" below them.
Pane {
    id: view

    required property SplitBillDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    // Before the view is in a window, a common till screen stands in.
    readonly property real windowWidth: view.Window.width > 0 ? view.Window.width : 1280
    readonly property real windowHeight: view.Window.height > 0 ? view.Window.height : 800
    readonly property bool narrow: view.dialog.isNarrow(windowWidth)

    readonly property color orange: "#FB8C00"
    readonly property color blue: "#1E88E5"
    readonly property color green: "#43A047"
    readonly property color red: "#E53935"
    readonly property color grey: theme.dark ? "#5C5C5C" : "#BDBDBD"

    // Wide: a 900 × 600 content area (smaller only where the window is), with title and actions.
    implicitWidth: narrow ? windowWidth - 32 : Math.min(900 + 2 * padding, windowWidth - 32)
    implicitHeight: narrow ? windowHeight * 0.8 : Math.min(600 + 140 + 2 * padding, windowHeight - 32)
    padding: narrow ? 12 : 20
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: view.theme.dialogColor
    }

    ColumnLayout {
        objectName: "wideSplitLayout"
        anchors.fill: parent
        visible: !view.narrow
        spacing: 12

        Label {
            textFormat: Text.PlainText
            text: "Rechnung splitten"
            font.pixelSize: 22
            font.bold: true
            color: view.theme.onSurface
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Bleibt am Tisch (Tippen → Splitten)"
                    color: view.orange
                    font.bold: true
                    elide: Text.ElideRight
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Wird gesplittet (Tippen → Zurück)"
                    color: view.blue
                    font.bold: true
                    elide: Text.ElideRight
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 16
                SplitItemList {
                    objectName: "wideRemainingList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    theme: view.theme
                    tint: view.orange
                    cards: view.dialog.remainingCards
                    emptyText: "Alle Artikel zum Splitten ausgewählt"
                    onTappedAt: position => view.dialog.pick(position)
                }
                SplitItemList {
                    objectName: "wideSplitList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    theme: view.theme
                    tint: view.blue
                    cards: view.dialog.splitCards
                    emptyText: "Tippe auf Artikel zum Splitten"
                    onTappedAt: position => view.dialog.takeBack(position)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Label { textFormat: Text.PlainText; text: "Verbleibt am Tisch:"; color: view.theme.onSurface }
                    Label {
                        objectName: "wideRemainingTotal"
                        textFormat: Text.PlainText
                        text: view.dialog.remainingAmountText
                        color: view.orange
                        font.bold: true
                        font.pixelSize: 18
                    }
                    Item { Layout.fillWidth: true }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Label { textFormat: Text.PlainText; text: "Split-Betrag:"; color: view.theme.onSurface }
                    Label {
                        objectName: "wideSplitTotal"
                        textFormat: Text.PlainText
                        text: view.dialog.splitAmountText
                        color: view.blue
                        font.bold: true
                        font.pixelSize: 18
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Button {
                objectName: "splitCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Abbrechen"
                Material.background: view.red
                Material.foreground: "white"
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.cancel()
            }
            Button {
                objectName: "splitMove"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Umbuchen"
                enabled: view.dialog.canMove
                Material.background: enabled ? view.orange : view.grey
                Material.foreground: "white"
                Accessible.description: enabled ? "" : "deaktiviert"
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.move()
            }
            Button {
                objectName: "splitPay"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Bezahlen"
                enabled: view.dialog.canPay
                Material.background: enabled ? view.green : view.grey
                Material.foreground: "white"
                Accessible.description: enabled ? "" : "deaktiviert"
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.pay()
            }
        }
    }

    ColumnLayout {
        objectName: "narrowSplitLayout"
        anchors.fill: parent
        visible: view.narrow
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Rechnung splitten"
                font.pixelSize: 20
                font.bold: true
                color: view.theme.onSurface
            }
            ToolButton {
                objectName: "splitClose"
                Accessible.name: "Schließen"
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.cancel()
                contentItem: MaterialIcon { name: "close"; size: 22; color: view.theme.onSurface }
            }
        }

        TabBar {
            id: tabs
            objectName: "splitTabs"
            Layout.fillWidth: true
            TabButton {
                objectName: "remainingTab"
                text: "Am Tisch"
                Material.accent: view.orange
            }
            TabButton {
                objectName: "splitTab"
                text: view.dialog.splitTabTitle
                Material.accent: view.blue
            }
        }
        // The marker of the tab in its list's colour.
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: -8
            implicitHeight: 3
            color: tabs.currentIndex === 0 ? view.orange : view.blue
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            ColumnLayout {
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    Label { textFormat: Text.PlainText; text: "Verbleibt:"; color: view.theme.onSurface }
                    Item { Layout.fillWidth: true }
                    Label {
                        objectName: "narrowRemainingTotal"
                        textFormat: Text.PlainText
                        text: view.dialog.remainingAmountText
                        color: view.orange
                        font.bold: true
                        font.pixelSize: 18
                    }
                }
                SplitItemList {
                    objectName: "narrowRemainingList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    theme: view.theme
                    tint: view.orange
                    cards: view.dialog.remainingCards
                    emptyText: "Alle Artikel zum Splitten ausgewählt"
                    onTappedAt: position => view.dialog.pick(position)
                }
            }
            ColumnLayout {
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    Label { textFormat: Text.PlainText; text: "Split-Betrag:"; color: view.theme.onSurface }
                    Item { Layout.fillWidth: true }
                    Label {
                        objectName: "narrowSplitTotal"
                        textFormat: Text.PlainText
                        text: view.dialog.splitAmountText
                        color: view.blue
                        font.bold: true
                        font.pixelSize: 18
                    }
                }
                SplitItemList {
                    objectName: "narrowSplitList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    theme: view.theme
                    tint: view.blue
                    cards: view.dialog.splitCards
                    emptyText: "Tippe auf Artikel zum Splitten"
                    onTappedAt: position => view.dialog.takeBack(position)
                }
            }
        }

        Button {
            objectName: "narrowSplitPay"
            Layout.fillWidth: true
            text: "Bezahlen"
            enabled: view.dialog.canPay
            Material.background: enabled ? view.green : view.grey
            Material.foreground: "white"
            Accessible.description: enabled ? "" : "deaktiviert"
            Accessible.onPressAction: clicked()
            onClicked: view.dialog.pay()
        }
        Button {
            id: narrowMove
            objectName: "narrowSplitMove"
            Layout.fillWidth: true
            text: "Umbuchen"
            flat: true
            enabled: view.dialog.canMove
            Material.foreground: enabled ? view.orange : view.grey
            Accessible.description: enabled ? "" : "deaktiviert"
            Accessible.onPressAction: clicked()
            onClicked: view.dialog.move()
            background: Rectangle {
                implicitHeight: 44
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: narrowMove.enabled ? view.orange : view.grey
            }
        }
    }
}
