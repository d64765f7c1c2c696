import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One order of the list: full invoice number and status; section, seat and staff; time and
// total. A tap opens its detail.
ItemDelegate {
    id: card

    required property var entry
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    OrderColors { id: colours }

    text: entry.invoiceNumber
    padding: 14
    Accessible.onPressAction: clicked()

    background: Rectangle {
        color: card.down ? Qt.darker(card.theme.cardColor, 1.04) : card.theme.cardColor
        border.color: card.theme.cardBorder
        radius: card.theme.cardRadius
    }

    contentItem: ColumnLayout {
        spacing: 8

        RowLayout {
            spacing: 8
            Label {
                objectName: "cardNumber"
                Layout.fillWidth: true
                text: card.entry.invoiceNumber
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.bold: true
                elide: Text.ElideRight
            }
            OrderStatusBadge {
                text: card.entry.statusText
                tone: card.entry.statusTone
            }
        }

        RowLayout {
            spacing: 6
            MaterialIcon {
                name: "table_restaurant"
                size: 16
                color: colours.grey
            }
            Label {
                objectName: "cardPlace"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: card.entry.place
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: colours.grey
                elide: Text.ElideRight
            }
            MaterialIcon {
                name: "person"
                size: 16
                color: colours.grey
            }
            Label {
                objectName: "cardStaff"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: card.entry.staffName
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: colours.grey
                elide: Text.ElideRight
            }
        }

        RowLayout {
            spacing: 8
            Label {
                objectName: "cardTime"
                Layout.fillWidth: true
                text: card.entry.createdAt
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: colours.grey
            }
            Label {
                objectName: "cardTotal"
                text: card.entry.total
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.bold: true
            }
        }
    }
}
