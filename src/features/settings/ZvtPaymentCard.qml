pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The ZVT terminals (hobex, Global Payments, the plain one): per row the name, where the
// terminal is reached, the state of its settings and a test sale.
SettingsCard {
    id: card

    required property PaymentSettingsScreenState payment

    objectName: "zvtCard"
    title: "ZVT Terminal (hobex / Global Payments / ...)"
    iconName: "credit_card"
    iconColor: "#3F51B5"

    // By count, so a new answer updates the rows in place: a row's button is never rebuilt
    // under the tap that started its sale.
    Repeater {
        model: card.payment.zvtRows.length
        delegate: Rectangle {
            id: zvtRow
            required property int index
            readonly property var entry: card.payment.zvtRows[index] ?? ({})
            objectName: "zvtRow"
            Layout.fillWidth: true
            implicitHeight: rowLayout.implicitHeight + 24
            radius: 10
            color: "transparent"
            border.color: card.theme.divider
            border.width: 1

            RowLayout {
                id: rowLayout
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 12
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        textFormat: Text.PlainText
                        objectName: "zvtName"
                        Layout.fillWidth: true
                        text: zvtRow.entry.name
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "zvtEndpoint"
                        Layout.fillWidth: true
                        text: zvtRow.entry.endpoint
                        font.pixelSize: 13
                        color: "#9E9E9E"
                        elide: Text.ElideRight
                    }
                }
                PaymentStatusChip {
                    objectName: "zvtChip"
                    text: zvtRow.entry.chipText
                    tint: zvtRow.entry.chipColour
                }
                PaymentActionButton {
                    objectName: "zvtTest"
                    compact: true
                    text: "Test"
                    fillColour: "#3F51B5"
                    busy: zvtRow.entry.testing
                    enabled: zvtRow.entry.testEnabled
                    onClicked: card.payment.runZvtTest(zvtRow.entry.id)
                }
            }
        }
    }
}
