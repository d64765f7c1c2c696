import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One stored shift closure: its day, invoices and staff, revenue and time. A tap prints it.
ItemDelegate {
    id: card

    required property var entry

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    ClosingColors { id: colours }

    // Our own words only: the control reads its text as markup.
    text: "Zwischenabschluss drucken"
    padding: 14
    Accessible.name: card.entry.title + ", " + card.entry.subtitle
    Accessible.onPressAction: clicked()

    background: Rectangle {
        color: card.down ? Qt.darker(card.theme.cardColor, 1.04) : card.theme.cardColor
        border.color: card.theme.cardBorder
        radius: card.theme.cardRadius
    }

    contentItem: RowLayout {
        spacing: 14

        Rectangle {
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            color: colours.tint(colours.blue, 0.15)
            MaterialIcon {
                anchors.centerIn: parent
                name: "receipt_long"
                size: 24
                color: colours.blue
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                objectName: "cardTitle"
                Layout.fillWidth: true
                text: card.entry.title
                font.pixelSize: 17
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                textFormat: Text.PlainText
                objectName: "cardSubtitle"
                Layout.fillWidth: true
                text: card.entry.subtitle
                font.pixelSize: 13
                color: colours.grey
                elide: Text.ElideRight
            }
        }
        ColumnLayout {
            spacing: 2
            Label {
                textFormat: Text.PlainText
                objectName: "cardRevenue"
                Layout.alignment: Qt.AlignRight
                text: card.entry.revenue
                font.pixelSize: 17
                font.bold: true
                color: colours.green
            }
            Label {
                textFormat: Text.PlainText
                objectName: "cardTime"
                Layout.alignment: Qt.AlignRight
                visible: text !== ""
                text: card.entry.time
                font.pixelSize: 13
                color: colours.grey
            }
        }
        MaterialIcon {
            name: "print"
            size: 22
            color: colours.grey
        }
    }
}
