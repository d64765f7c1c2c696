import QtQuick
import Kelvarion.Pos

// The translucent card of the entry pages. Over a hero image the backdrop behind the card is
// blurred (drawn from a strongly reduced copy of the image, which softens it much like a wide
// Gaussian blur) and the card is a little more transparent.
Item {
    id: card

    property bool dark: false
    property bool blurBehind: false
    property Item backdrop: null
    property real radius: 28
    property real opacityOverHero: 0.84
    property real opacityPlain: 0.96
    default property alias content: inner.data
    property real padding: 40
    // Bound to the scroll position of the page, so the blurred backdrop follows the card.
    property real scrollOffset: 0

    implicitHeight: inner.childrenRect.height + 2 * padding

    // The soft drop shadow.
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.leftMargin: -2
        anchors.rightMargin: -2
        anchors.bottomMargin: -10
        radius: card.radius + 4
        color: Qt.rgba(0, 0, 0, card.dark ? 0.35 : 0.10)
    }

    Item {
        anchors.fill: parent
        anchors.margins: card.radius * 0.29
        visible: card.blurBehind && card.backdrop !== null
        clip: true
        ShaderEffectSource {
            id: blurred
            readonly property point origin: (card.scrollOffset, card.x, card.y, card.width, card.height,
                                             card.backdrop ? parent.mapToItem(card.backdrop, 0, 0) : Qt.point(0, 0))
            anchors.fill: parent
            sourceItem: card.blurBehind ? card.backdrop : null
            sourceRect: Qt.rect(origin.x, origin.y, width, height)
            textureSize: Qt.size(Math.max(1, width / 24), Math.max(1, height / 24))
            smooth: true
            live: true
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: card.dark ? Qt.rgba(0.09, 0.09, 0.10, card.blurBehind ? 0.82 : 0.94)
                         : Qt.rgba(1, 1, 1, card.blurBehind ? card.opacityOverHero : card.opacityPlain)
        border.width: 1
        border.color: card.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)
    }

    Item {
        id: inner
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: childrenRect.height
    }
}
