pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One stored closing in the history: its period and status, revenue, orders and cancellations,
// and who created it. A tap opens its report; the printer button prints it.
ItemDelegate {
    id: card

    required property var entry
    property bool printEnabled: false
    signal openClicked()
    signal printClicked()

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property bool finalized: entry.finalized === true

    ClosingColors { id: colours }

    text: entry.period
    padding: 16
    Accessible.onPressAction: clicked()
    onClicked: if (entry.canOpen) card.openClicked()

    background: Rectangle {
        color: card.down ? Qt.darker(card.theme.cardColor, 1.04) : card.theme.cardColor
        border.color: card.theme.cardBorder
        radius: card.theme.cardRadius
    }

    contentItem: ColumnLayout {
        spacing: 10

        RowLayout {
            spacing: 8
            MaterialIcon {
                name: card.finalized ? "check_circle" : "history"
                size: 24
                color: card.finalized ? colours.green : colours.orange
            }
            Label {
                textFormat: Text.PlainText
                objectName: "historyPeriod"
                Layout.fillWidth: true
                text: card.entry.period
                font.pixelSize: 17
                font.bold: true
                elide: Text.ElideRight
            }
            ClosingIconButton {
                objectName: "historyPrint"
                iconName: "print"
                iconColour: card.theme.onSurface
                tip: "Bon drucken"
                enabled: card.printEnabled
                onClicked: card.printClicked()
            }
            Rectangle {
                implicitWidth: badge.implicitWidth + 20
                implicitHeight: 26
                radius: 13
                color: colours.tint(card.finalized ? colours.green : colours.orange, 0.15)
                Label {
                    textFormat: Text.PlainText
                    id: badge
                    objectName: "historyStatus"
                    anchors.centerIn: parent
                    text: card.entry.statusText
                    font.pixelSize: 13
                    font.bold: true
                    color: card.finalized ? colours.green : colours.orange
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: [
                    { label: "Umsatz", value: card.entry.revenue, colour: colours.green, shown: true },
                    { label: "Bestellungen", value: card.entry.orders, colour: card.theme.onSurface, shown: true },
                    { label: "Storniert", value: card.entry.canceled, colour: colours.red, shown: card.entry.canceled !== "" }
                ]
                delegate: ColumnLayout {
                    id: figure
                    required property var modelData
                    visible: modelData.shown
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 0
                    // Filling labels let the column take its equal share of the row.
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: figure.modelData.label
                        font.pixelSize: 12
                        color: colours.grey
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "historyFigure"
                        Layout.fillWidth: true
                        text: figure.modelData.value
                        font.pixelSize: 20
                        font.bold: true
                        color: figure.modelData.colour
                    }
                }
            }
        }

        RowLayout {
            visible: card.entry.staffName !== ""
            spacing: 6
            MaterialIcon {
                name: "person"
                size: 16
                color: colours.grey
            }
            Label {
                objectName: "historyStaff"
                text: card.entry.staffName
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: colours.grey
            }
            Rectangle {
                visible: card.entry.automated === true
                implicitWidth: automated.implicitWidth + 14
                implicitHeight: 20
                radius: 10
                color: colours.tint(colours.blue, 0.15)
                Label {
                    textFormat: Text.PlainText
                    id: automated
                    objectName: "historyAutomated"
                    anchors.centerIn: parent
                    text: "Automatisch"
                    font.pixelSize: 11
                    color: colours.blue
                }
            }
        }
    }
}
