pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The wide layout's right card: header, "Information", "Summen", "Gesamt" and the actions.
Rectangle {
    id: card

    required property var detail
    signal actionClicked(string action)

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    color: theme.cardColor
    border.color: theme.cardBorder
    radius: theme.cardRadius

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        OrderDetailHeader {
            Layout.fillWidth: true
            Layout.margins: 16
            detail: card.detail
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: card.theme.divider
        }

        Flickable {
            id: scroller
            objectName: "summaryScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: column.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: 16
                y: 16
                width: scroller.width - 32
                spacing: 10

                Label {
                    objectName: "cardTitle"
                    text: "Information"
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.bold: true
                }
                Repeater {
                    model: card.detail.infoRows ?? []
                    delegate: OrderDetailRow {
                        required property var modelData
                        Layout.fillWidth: true
                        label: modelData.label
                        value: modelData.value
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: card.theme.divider
                }
                Label {
                    objectName: "cardTitle"
                    text: "Summen"
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.bold: true
                }
                Repeater {
                    model: card.detail.sumRows ?? []
                    delegate: OrderDetailRow {
                        required property var modelData
                        Layout.fillWidth: true
                        label: modelData.label
                        value: modelData.value
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 2
                    color: card.theme.divider
                }
                OrderDetailRow {
                    Layout.fillWidth: true
                    label: "Gesamt"
                    value: card.detail.total ?? ""
                    isBold: true
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: card.theme.divider
                }
                Label {
                    objectName: "cardTitle"
                    text: "Aktionen"
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.bold: true
                }
                OrderActionButtons {
                    Layout.fillWidth: true
                    actions: card.detail.actions ?? []
                    onActionClicked: action => card.actionClicked(action)
                }
            }
        }
    }
}
