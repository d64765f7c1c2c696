pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// One list of the split dialog in a frame of its colour; says `emptyText` while it has no card.
Rectangle {
    id: list

    property var cards: []
    property color tint
    property string emptyText
    property themePalette theme

    signal tappedAt(int position)

    radius: 10
    color: "transparent"
    border.width: 2
    border.color: tint

    ListView {
        id: cardList
        objectName: "cardList"
        anchors.fill: parent
        anchors.margins: 8
        clip: true
        spacing: 6
        model: list.cards
        delegate: SplitItemCard {
            width: cardList.width
            tint: list.tint
            theme: list.theme
            onTappedAt: position => list.tappedAt(position)
        }
    }

    Label {
        objectName: "emptyListText"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: parent.width - 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: list.cards.length === 0
        text: list.emptyText
        color: list.theme.onSurface
        opacity: 0.6
    }
}
