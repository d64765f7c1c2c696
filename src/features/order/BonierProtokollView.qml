pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The order-entry log of one seat over the whole window: a title bar with the show-all toggle,
// refresh and the way back, then the cards of the seat's current order (or loading, the error
// with "Erneut versuchen", the empty state).
Page {
    id: logPage
    objectName: "bonierProtokollView"

    required property BonierProtokollScreen dialog
    readonly property bool dark: Material.theme === Material.Dark
    readonly property themePalette theme: AppTheme.themeFor(dark)

    implicitWidth: Overlay.overlay ? Overlay.overlay.width : 1024
    implicitHeight: Overlay.overlay ? Overlay.overlay.height : 768
    background: Rectangle { color: logPage.theme.pageBackground }

    // Shade 600 of the action's colour in the light theme, 400 in the dark (payments 700 and 300).
    function actionColor(action: string): color {
        const shades = {
            "item-added": ["#43A047", "#66BB6A"],
            "item-removed": ["#E53935", "#EF5350"],
            "item-quantity-changed": ["#FB8C00", "#FFA726"],
            "item-sent-to-kitchen": ["#1E88E5", "#42A5F5"],
            "cart-created": ["#8E24AA", "#AB47BC"],
            "cart-cleared": ["#757575", "#BDBDBD"],
            "cart-transferred": ["#00897B", "#26A69A"],
            "cart-transferred-out": ["#FB8C00", "#FFA726"],
            "cart-transferred-in": ["#00ACC1", "#26C6DA"],
            "cart-paid": ["#388E3C", "#81C784"]
        }
        const pair = shades[action] || ["#757575", "#BDBDBD"]
        return logPage.dark ? pair[1] : pair[0]
    }
    function actionIcon(action: string): string {
        switch (action) {
        case "item-sent-to-kitchen": return "restaurant"
        case "cart-paid": return "payments"
        case "cart-transferred":
        case "cart-transferred-out":
        case "cart-transferred-in": return "swap_horiz"
        case "item-removed":
        case "cart-cleared": return "delete_outline"
        default: return "receipt_long"
        }
    }

    Shortcut {
        sequences: [StandardKey.Back, "Escape"]
        onActivated: logPage.dialog.closePage()
    }

    header: ToolBar {
        Material.background: logPage.theme.surface
        RowLayout {
            anchors.fill: parent
            spacing: 4
            IconToolButton {
                objectName: "protokollBack"
                iconName: "arrow_back"
                iconColour: logPage.theme.onSurface
                tip: "Zurück"
                onClicked: logPage.dialog.closePage()
            }
            Label {
                textFormat: Text.PlainText
                objectName: "protokollTitle"
                text: logPage.dialog.title
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            IconToolButton {
                objectName: "protokollShowAll"
                iconName: logPage.dialog.showAll ? "history" : "receipt_long"
                iconColour: logPage.dialog.showAll ? "#FB8C00" : logPage.theme.onSurface
                tip: logPage.dialog.showAll ? "Nur aktive Bestellungen" : "Inkl. bezahlte"
                onClicked: logPage.dialog.toggleShowAll()
            }
            IconToolButton {
                objectName: "protokollRefresh"
                iconName: "refresh"
                iconColour: logPage.theme.onSurface
                tip: "Aktualisieren"
                onClicked: logPage.dialog.refresh()
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: logPage.dialog.isLoading
        running: visible
    }

    ColumnLayout {
        objectName: "protokollError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: !logPage.dialog.isLoading && logPage.dialog.errorText !== ""
        spacing: 12
        ErrorOutlineIcon { Layout.alignment: Qt.AlignHCenter; size: 56; color: "#E53935" }
        Label {
            textFormat: Text.PlainText
            text: "Fehler beim Laden"
            font.pixelSize: 18
            font.bold: true
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            textFormat: Text.PlainText
            objectName: "protokollErrorText"
            text: logPage.dialog.errorText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Button {
            text: "Erneut versuchen"
            Layout.alignment: Qt.AlignHCenter
            Accessible.onPressAction: clicked()
            onClicked: logPage.dialog.refresh()
        }
    }

    ColumnLayout {
        objectName: "protokollEmpty"
        anchors.centerIn: parent
        visible: !logPage.dialog.isLoading && logPage.dialog.errorText === "" && !logPage.dialog.hasEntries
        spacing: 8
        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "receipt_long"
            size: 56
            color: logPage.theme.onBackground
            opacity: 0.4
        }
        Label {
            textFormat: Text.PlainText
            text: "Keine Bestellungen"
            font.pixelSize: 18
            font.bold: true
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            textFormat: Text.PlainText
            text: logPage.dialog.showAll ? "Keine Einträge für diesen Platz" : "Keine aktiven Bestellungen"
            opacity: 0.7
            Layout.alignment: Qt.AlignHCenter
        }
    }

    PullToRefreshList {
        objectName: "protokollList"
        anchors.fill: parent
        anchors.margins: 16
        visible: !logPage.dialog.isLoading && logPage.dialog.errorText === "" && logPage.dialog.hasEntries
        refreshing: logPage.dialog.isLoading
        spacing: 10
        model: logPage.dialog.cards
        onRefreshRequested: logPage.dialog.refresh()
        delegate: Rectangle {
            id: card
            required property var modelData
            readonly property color tint: logPage.actionColor(card.modelData.action)
            width: ListView.view.width
            implicitHeight: cardColumn.implicitHeight + 24
            radius: 12
            color: logPage.theme.cardColor
            border.color: logPage.theme.cardBorder

            ColumnLayout {
                id: cardColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 6

                RowLayout {
                    spacing: 12
                    Layout.fillWidth: true
                    Rectangle {
                        implicitWidth: 32
                        implicitHeight: 32
                        radius: 16
                        color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.15)
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: logPage.actionIcon(card.modelData.action)
                            size: 18
                            color: card.tint
                        }
                    }
                    ColumnLayout {
                        spacing: 0
                        Label {
                            textFormat: Text.PlainText
                            objectName: "protokollCardTitle"
                            text: card.modelData.title
                            font.pixelSize: 16
                            font.bold: true
                        }
                        Label {
                            textFormat: Text.PlainText
                            text: card.modelData.timeText + " • " + card.modelData.staffName
                            font.pixelSize: 13
                            opacity: 0.7
                        }
                    }
                    Item { Layout.fillWidth: true }
                    Label {
                        textFormat: Text.PlainText
                        visible: text !== ""
                        text: card.modelData.positionsText
                        font.pixelSize: 13
                        opacity: 0.8
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    visible: text !== ""
                    text: card.modelData.transferText
                    color: "#FB8C00"
                    font.pixelSize: 14
                    font.bold: true
                }
                Repeater {
                    model: card.modelData.items
                    delegate: RowLayout {
                        id: itemRow
                        required property var modelData
                        spacing: 8
                        Layout.fillWidth: true
                        Label {
                            textFormat: Text.PlainText
                            text: itemRow.modelData.quantityText
                            Layout.preferredWidth: 36
                            font.bold: true
                        }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "protokollItemName"
                            text: itemRow.modelData.productName
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        MaterialIcon {
                            visible: itemRow.modelData.hasNote
                            name: "sticky_note_2"
                            size: 16
                            color: logPage.theme.onSurface
                        }
                        Label {
                            textFormat: Text.PlainText
                            text: itemRow.modelData.totalText
                            font.family: "DejaVu Sans Mono"
                        }
                    }
                }
            }
        }
    }
}
