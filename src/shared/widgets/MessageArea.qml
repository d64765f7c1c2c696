import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The app's one message area: shows the toast or snack bar that MessageCenter holds, 16 from the
// bottom and the right edge (360 wide on wide screens). The root window puts it over everything
// and ends its pages above `reservedHeight`, so a message never lies over a page's controls. The
// card is made when the first message shows, not before the app's first frame.
Item {
    id: area

    property MessageCenter center: null

    readonly property bool showing: center !== null && center.showing
    // The band along the bottom that the message shown takes (0 while none shows).
    readonly property real reservedHeight: showing && cardLoader.item ? cardLoader.item.height + margins.bottom : 0
    readonly property messageMargins margins: center !== null ? center.marginsFor(width) : defaultMargins
    property messageMargins defaultMargins

    onShowingChanged: if (showing) cardLoader.active = true
    Component.onCompleted: if (showing) cardLoader.active = true

    // Unsized, so the card keeps its own place and size within the area.
    Loader {
        id: cardLoader
        active: false
        sourceComponent: messageCard
    }

    Component {
        id: messageCard

        Rectangle {
            id: card

            objectName: "messageCard"
            visible: area.showing
            x: area.margins.left
            width: Math.max(0, area.width - area.margins.left - area.margins.right)
            height: row.implicitHeight + 2 * row.anchors.margins
            y: area.height - area.margins.bottom - height
            radius: area.showing && area.center.isToast ? 4 : 10
            color: area.showing ? area.center.background : "transparent"
            layer.enabled: true
            // Follows the finger while a snack bar is swiped aside.
            property real swipeX: 0
            opacity: Math.max(0.3, 1 - Math.abs(swipeX) / Math.max(1, width))
            transform: Translate { x: card.swipeX }

            // Taps on the message do not reach the screen below it.
            MouseArea {
                anchors.fill: parent
            }

            // A snack bar swiped a third of its width to either side is closed; the next one waiting
            // follows. Toasts close by themselves.
            DragHandler {
                id: swipe
                objectName: "messageSwipe"
                target: null
                yAxis.enabled: false
                enabled: area.showing && !area.center.isToast
                onActiveTranslationChanged: {
                    if (active)
                        card.swipeX = activeTranslation.x
                }
                onActiveChanged: {
                    const far = Math.abs(card.swipeX) > card.width / 3
                    card.swipeX = 0
                    if (!active && far)
                        area.center.dismiss()
                }
            }

            RowLayout {
                id: row

                anchors.fill: parent
                anchors.margins: 14
                spacing: 10
                transform: Translate { id: slide }

                MaterialIcon {
                    visible: area.showing && area.center.icon !== ""
                    name: area.showing ? area.center.icon : ""
                    size: area.showing && area.center.isToast ? 18 : 24
                    color: "white"
                    Layout.alignment: Qt.AlignVCenter
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true

                    Label {
                        textFormat: Text.PlainText
                        visible: text !== ""
                        text: area.showing ? area.center.title : ""
                        color: "white"
                        font.pixelSize: 16
                        font.bold: true
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Label {
                        textFormat: Text.PlainText
                        visible: area.showing && area.center.customContent === null
                        text: area.showing ? area.center.message : ""
                        color: "white"
                        font.pixelSize: 14
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Loader {
                        active: area.showing && area.center.customContent !== null
                        sourceComponent: area.showing ? area.center.customContent : null
                        Layout.fillWidth: true
                    }
                }
                Button {
                    visible: text !== ""
                    text: area.showing ? area.center.actionLabel : ""
                    flat: true
                    Material.foreground: "white"
                    onClicked: area.center.pressAction()
                    Layout.alignment: Qt.AlignVCenter
                }
            }

            // Toasts fade in while sliding 16 to the left into place.
            ParallelAnimation {
                id: entrance

                NumberAnimation { target: row; property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
                NumberAnimation { target: slide; property: "x"; from: 16; to: 0; duration: 220; easing.type: Easing.OutCubic }
            }

            // The message that made the card came before it: the card follows it once made.
            Component.onCompleted: follow()
            function follow() {
                if (area.showing && area.center.isToast) {
                    entrance.restart()
                } else {
                    entrance.stop()
                    row.opacity = 1
                    slide.x = 0
                }
            }

            Connections {
                target: area.center

                function onCurrentChanged() { card.follow() }
            }
        }
    }
}
