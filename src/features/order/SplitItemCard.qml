import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// One card of the split dialog: the product, its sides, "<count>x á <unit price>" and the amount.
// Cards that stay at the seat end with an arrow towards the split side; split cards begin with
// one pointing back. A tap moves one unit across.
ItemDelegate {
    id: card

    required property var modelData
    property color tint
    property themePalette theme

    signal tappedAt(int position)

    objectName: (modelData.remaining ? "remainingCard_" : "splitCard_") + modelData.position
    Accessible.name: modelData.name + ", " + modelData.countText
    Accessible.onPressAction: clicked()
    onClicked: card.tappedAt(card.modelData.position)
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8

    background: Rectangle {
        radius: 8
        color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, card.down ? 0.24 : 0.1)
        border.color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.6)
    }

    contentItem: RowLayout {
        spacing: 8
        MaterialIcon {
            visible: !card.modelData.remaining
            name: "arrow_back"
            size: 20
            color: card.tint
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "cardName"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: card.modelData.name
                font.pixelSize: 15
                font.bold: true
                elide: Text.ElideRight
                color: card.theme.onSurface
            }
            Label {
                objectName: "cardSides"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: text.length > 0
                text: card.modelData.sidesText
                font.pixelSize: 12
                wrapMode: Text.Wrap
                color: card.theme.onSurface
                opacity: 0.7
            }
            Label {
                objectName: "cardCount"
                textFormat: Text.PlainText
                text: card.modelData.countText
                font.pixelSize: 13
                color: card.theme.onSurface
                opacity: 0.85
            }
        }
        Label {
            objectName: "cardAmount"
            textFormat: Text.PlainText
            text: card.modelData.amountText
            font.pixelSize: 15
            font.bold: true
            color: card.tint
        }
        MaterialIcon {
            visible: card.modelData.remaining
            name: "arrow_forward"
            size: 20
            color: card.tint
        }
    }
}
