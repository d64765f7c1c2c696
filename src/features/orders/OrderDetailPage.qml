pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The detail of one order in the narrow layout: the header band, then the cards "Information",
// "Positionen" and "Summen" and the button that opens the actions. The app bar's back button
// closes it.
ColumnLayout {
    id: page

    required property var detail
    signal actionsClicked()

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    spacing: 0

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: band.implicitHeight + 32
        color: page.theme.surface
        OrderDetailHeader {
            id: band
            anchors.fill: parent
            anchors.margins: 16
            detail: page.detail
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: page.theme.divider
        }
    }

    Flickable {
        id: scroller
        objectName: "detailScroller"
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
            spacing: 12

            OrderDetailCard {
                Layout.fillWidth: true
                title: "Information"
                Repeater {
                    model: page.detail.infoRows ?? []
                    delegate: OrderDetailRow {
                        required property var modelData
                        width: parent ? parent.width : 0
                        label: modelData.label
                        value: modelData.value
                    }
                }
            }

            OrderDetailCard {
                Layout.fillWidth: true
                title: "Positionen"
                Repeater {
                    model: page.detail.items ?? []
                    delegate: OrderItemRow {
                        required property var modelData
                        width: parent ? parent.width : 0
                        line: modelData
                    }
                }
            }

            OrderDetailCard {
                Layout.fillWidth: true
                title: "Summen"
                Repeater {
                    model: page.detail.sumRows ?? []
                    delegate: OrderDetailRow {
                        required property var modelData
                        width: parent ? parent.width : 0
                        label: modelData.label
                        value: modelData.value
                    }
                }
                Rectangle {
                    width: parent.width
                    implicitHeight: 1
                    color: page.theme.divider
                }
                OrderDetailRow {
                    width: parent.width
                    label: "Gesamt"
                    value: page.detail.total ?? ""
                    isBold: true
                }
            }

            FilledButton {
                objectName: "openActions"
                Layout.fillWidth: true
                text: "Aktionen"
                onClicked: page.actionsClicked()
            }
        }
    }
}
