pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One cart on the kitchen monitor: where it goes, how long it has waited, the units still to
// make (kitchen and bar part) and "Erledigt". Shows what it is given; the screen completes.
Rectangle {
    id: card

    // Made by KitchenMonitorScreenState: headline, elapsedText, timeColour, showKitchen,
    // showBar, kitchenLines, barLines.
    property var order: ({})
    property themePalette theme
    signal completeRequested()

    readonly property color kitchenColour: "#FB8C00"
    readonly property color barColour: "#1E88E5"
    readonly property color doneColour: "#43A047"
    readonly property color timeColour: {
        switch (order.timeColour) {
        case "green": return "#43A047"
        case "orange": return "#FB8C00"
        case "red": return "#E53935"
        }
        return "#9E9E9E"
    }

    radius: 12
    color: theme.cardColor
    border.width: 2
    border.color: Qt.rgba(timeColour.r, timeColour.g, timeColour.b, 0.5)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            MaterialIcon {
                name: "table_bar"
                size: 22
                color: card.theme.onSurface
            }
            Label {
                textFormat: Text.PlainText
                objectName: "cardHeadline"
                Layout.fillWidth: true
                text: card.order.headline || ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 18
                font.bold: true
            }
            Rectangle {
                visible: (card.order.elapsedText || "") !== ""
                implicitWidth: timeRow.implicitWidth + 14
                implicitHeight: 26
                radius: 13
                color: Qt.rgba(card.timeColour.r, card.timeColour.g, card.timeColour.b, 0.14)
                RowLayout {
                    id: timeRow
                    anchors.centerIn: parent
                    spacing: 4
                    MaterialIcon {
                        name: "schedule"
                        size: 15
                        color: card.timeColour
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "cardElapsed"
                        text: card.order.elapsedText || ""
                        color: card.timeColour
                        font.pixelSize: 13
                        font.bold: true
                    }
                }
            }
        }

        ScrollView {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: availableWidth

            ColumnLayout {
                width: body.availableWidth
                spacing: 4

                MonitorCardPart {
                    Layout.fillWidth: true
                    visible: card.order.showKitchen === true
                    title: "Küche"
                    iconName: "restaurant"
                    tint: card.kitchenColour
                    lines: card.order.kitchenLines || []
                    theme: card.theme
                }
                Item {
                    visible: card.order.showKitchen === true && card.order.showBar === true
                    implicitHeight: 8
                }
                MonitorCardPart {
                    Layout.fillWidth: true
                    visible: card.order.showBar === true
                    title: "Bar"
                    iconName: "local_bar"
                    tint: card.barColour
                    lines: card.order.barLines || []
                    theme: card.theme
                }
            }
        }

        Button {
            Layout.fillWidth: true
            text: "Erledigt"
            icon.source: ""
            highlighted: true
            Material.accent: card.doneColour
            Material.background: card.doneColour
            Material.foreground: "white"
            Accessible.onPressAction: clicked()
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                MaterialIcon {
                    name: "check"
                    size: 20
                    color: "white"
                }
                Label {
                    textFormat: Text.PlainText
                    text: "Erledigt"
                    color: "white"
                    font.pixelSize: 16
                    font.bold: true
                }
                Item { Layout.fillWidth: true }
            }
            onClicked: card.completeRequested()
        }
    }
}
