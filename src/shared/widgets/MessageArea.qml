import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The app's one message area: shows the toast or snack bar that MessageCenter holds, 360 wide on
// wide screens. Every message floats over the page and takes no room from it: it lies in the
// lower right corner unless that covers an action the page marks (`PageActions`) or, lying over
// an open dialog or drawer, one of that popup's, and then beside those actions
// (`MessagePlacement`), so nothing moves or is covered when a message comes or goes. A notice
// that stays until it is used lies under dialogs and drawers; toasts and errors over them, where
// staff are looking. An action with a long label ("Erneut einlösen") sits below the text, so the
// text keeps the card's width. The card is made when the first message shows, not before the
// app's first frame.
Item {
    id: area

    property MessageCenter center: null

    readonly property bool showing: center !== null && center.showing
    readonly property bool notice: showing && center.isNotice

    onShowingChanged: if (showing) layerLoader.active = true
    Component.onCompleted: if (showing) layerLoader.active = true

    MessagePlacement {
        id: placement
        anchors.fill: parent
        active: area.showing && layerLoader.item !== null
        card: layerLoader.item ? layerLoader.item.contentItem : null
    }

    // The card lies in a popup of its own: only there can it lie over an open dialog.
    Loader {
        id: layerLoader
        active: false
        sourceComponent: Popup {
            parent: Overlay.overlay
            // A notice lies under dialogs and drawers (dimmed with the page), the rest over them.
            z: area.notice ? -1 : 100
            visible: area.showing
            modal: false
            dim: false
            focus: false
            closePolicy: Popup.NoAutoClose
            padding: 0
            enter: null
            exit: null
            background: null
            x: placement.spot.x
            y: placement.spot.y
            width: placement.spot.width
            height: contentItem.implicitHeight

            contentItem: Rectangle {
                id: card

                objectName: "messageCard"
                visible: area.showing
                implicitHeight: row.implicitHeight + 2 * row.anchors.margins +
                                (actionBelow ? belowAction.implicitHeight - row.anchors.margins : 0)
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

                // An action whose label takes more than this goes below the text, at the right.
                readonly property bool actionBelow: inlineAction.text !== "" && inlineAction.implicitWidth > 120

                RowLayout {
                    id: row

                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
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
                    // A plain column: it follows the wrapped height of its texts each time the
                    // message changes, where a layout kept the height of the one before.
                    Column {
                        id: texts
                        spacing: 2
                        Layout.fillWidth: true
                        // Takes what the icon and the action leave, never pushing them aside.
                        Layout.preferredWidth: 1

                        Label {
                            textFormat: Text.PlainText
                            visible: text !== ""
                            text: area.showing ? area.center.title : ""
                            color: "white"
                            font.pixelSize: 16
                            font.bold: true
                            wrapMode: Text.Wrap
                            width: texts.width
                        }
                        Label {
                            textFormat: Text.PlainText
                            visible: area.showing && area.center.customContent === null
                            text: area.showing ? area.center.message : ""
                            color: "white"
                            font.pixelSize: 14
                            wrapMode: Text.Wrap
                            width: texts.width
                        }
                        Loader {
                            active: area.showing && area.center.customContent !== null
                            sourceComponent: area.showing ? area.center.customContent : null
                            width: texts.width
                        }
                    }
                    Button {
                        id: inlineAction
                        visible: text !== "" && !card.actionBelow
                        text: area.showing ? area.center.actionLabel : ""
                        flat: true
                        Material.foreground: "white"
                        onClicked: area.center.pressAction()
                        Layout.alignment: Qt.AlignVCenter
                    }
                }
                Button {
                    id: belowAction
                    visible: card.actionBelow
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.top: row.bottom
                    text: inlineAction.text
                    flat: true
                    Material.foreground: "white"
                    onClicked: area.center.pressAction()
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
}
