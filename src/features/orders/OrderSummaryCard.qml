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

            // A plain column: its Repeater rows come and go with the order shown (see
            // OrderDetailCard).
            Column {
                id: column
                x: 16
                y: 16
                width: scroller.width - 32
                spacing: 10

                Label {
                    objectName: "cardTitle"
                    width: column.width
                    text: "Information"
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.bold: true
                }
                Repeater {
                    model: card.detail.infoRows ?? []
                    delegate: OrderDetailRow {
                        required property var modelData
                        width: column.width
                        label: modelData.label
                        value: modelData.value
                    }
                }

                Rectangle {
                    width: column.width
                    implicitHeight: 1
                    color: card.theme.divider
                }
                Label {
                    objectName: "cardTitle"
                    width: column.width
                    text: "Summen"
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.bold: true
                }
                Repeater {
                    model: card.detail.sumRows ?? []
                    delegate: OrderDetailRow {
                        required property var modelData
                        width: column.width
                        label: modelData.label
                        value: modelData.value
                    }
                }

                Rectangle {
                    width: column.width
                    implicitHeight: 2
                    color: card.theme.divider
                }
                OrderDetailRow {
                    width: column.width
                    label: "Gesamt"
                    value: card.detail.total ?? ""
                    isBold: true
                }

                Rectangle {
                    width: column.width
                    implicitHeight: 1
                    color: card.theme.divider
                }
                Label {
                    objectName: "cardTitle"
                    width: column.width
                    text: "Aktionen"
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.bold: true
                }
                OrderActionButtons {
                    width: column.width
                    actions: card.detail.actions ?? []
                    onActionClicked: action => card.actionClicked(action)
                }
            }
        }
    }
}
