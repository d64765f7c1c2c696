pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The body of the "Sonderbuchungen" tab: one card per seat of the section, tinted in its kind's
// colour while a cart is open there ("<n> Artikel im Warenkorb", "Offen"); a tap opens order
// entry for the seat.
ListView {
    id: list

    required property TableMapScreenState map
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    clip: true
    spacing: 10
    topMargin: 12
    bottomMargin: 12
    leftMargin: 12
    rightMargin: 12
    boundsBehavior: Flickable.StopAtBounds
    model: visible ? map.specialBookingCards : []
    ScrollBar.vertical: ScrollBar {}

    delegate: ItemDelegate {
        id: card
        required property var modelData
        readonly property color kindColour: modelData.colour
        objectName: "specialBookingCard"
        width: list.width - list.leftMargin - list.rightMargin
        text: modelData.name
        padding: 14
        Accessible.onPressAction: clicked()
        onClicked: list.map.openSpecialBookingSeat(modelData.id)

        background: Rectangle {
            radius: 12
            color: card.modelData.occupied ? Qt.rgba(card.kindColour.r, card.kindColour.g, card.kindColour.b, 0.10) : list.theme.cardColor
            border.color: card.modelData.occupied ? card.kindColour : Qt.rgba(0.5, 0.5, 0.5, 0.35)
            border.width: card.modelData.occupied ? 2 : 1
        }

        contentItem: RowLayout {
            spacing: 14
            Rectangle {
                implicitWidth: 48
                implicitHeight: 48
                radius: 24
                color: Qt.rgba(card.kindColour.r, card.kindColour.g, card.kindColour.b, 0.15)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: card.modelData.icon
                    size: 26
                    color: card.kindColour
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    textFormat: Text.PlainText
                    objectName: "specialBookingName"
                    Layout.fillWidth: true
                    text: card.modelData.name
                    font.pixelSize: 17
                    font.bold: true
                    elide: Text.ElideRight
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "specialBookingItems"
                    visible: card.modelData.occupied
                    text: card.modelData.itemsText
                    font.pixelSize: 13
                    color: card.kindColour
                }
            }
            Rectangle {
                objectName: "specialBookingOpen"
                visible: card.modelData.occupied
                implicitWidth: openLabel.implicitWidth + 20
                implicitHeight: 26
                radius: 13
                color: card.kindColour
                Label {
                    id: openLabel
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: "Offen"
                    font.pixelSize: 12
                    font.bold: true
                    color: "white"
                }
            }
            MaterialIcon {
                name: "chevron_right"
                size: 22
                color: "grey"
            }
        }
    }
}
