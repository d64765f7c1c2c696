pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One pre-order of the list: status badge, name, item count and total, status pill; the due time
// with how long until (or since) it; the notes; the first five items as chips and how many more.
// An overdue pre-order is outlined and tinted red. A card whose item data cannot be read shows
// only the error.
ItemDelegate {
    id: view

    required property string seatId
    required property var card
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property bool failed: view.card.error !== undefined
    readonly property bool overdue: !failed && view.card.overdue
    readonly property color statusColour: failed ? "#F44336" : view.card.statusColour
    readonly property color red: "#F44336"

    signal opened(string seatId)

    objectName: "preOrderCard"
    text: failed ? "" : view.card.name
    padding: 14
    Accessible.onPressAction: clicked()
    onClicked: view.opened(view.seatId)

    background: Rectangle {
        radius: 12
        color: view.overdue ? Qt.rgba(view.red.r, view.red.g, view.red.b, view.theme.dark ? 0.14 : 0.06)
                            : view.theme.cardColor
        border.width: view.overdue ? 2 : 1.5
        border.color: view.overdue ? view.red : view.statusColour
    }

    contentItem: ColumnLayout {
        spacing: 8

        Label {
            objectName: "preOrderCardError"
            visible: view.failed
            Layout.fillWidth: true
            text: view.failed ? "ERROR: " + view.card.error : ""
            textFormat: Text.PlainText
            color: view.red
            wrapMode: Text.Wrap
        }

        RowLayout {
            visible: !view.failed
            spacing: 12
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: Qt.rgba(view.statusColour.r, view.statusColour.g, view.statusColour.b, 0.15)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "event_note"
                    size: 22
                    color: view.statusColour
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "preOrderName"
                    Layout.fillWidth: true
                    text: view.failed ? "" : view.card.name
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "preOrderItems"
                    Layout.fillWidth: true
                    text: view.failed ? "" : view.card.itemsText
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    opacity: 0.65
                    elide: Text.ElideRight
                }
            }
            PreOrderPill {
                text: view.failed ? "" : view.card.statusLabel
                tone: view.statusColour
            }
        }

        RowLayout {
            visible: !view.failed
            spacing: 8
            MaterialIcon {
                name: "schedule"
                size: 18
                color: view.overdue ? view.red : view.theme.onSurface
                opacity: view.overdue ? 1 : 0.6
            }
            Label {
                objectName: "preOrderTime"
                text: view.failed ? "" : view.card.timeText
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: view.overdue ? Font.DemiBold : Font.Normal
                color: view.overdue ? view.red : view.theme.onSurface
            }
            PreOrderPill {
                objectName: "preOrderTimeUntil"
                visible: !view.failed && view.card.timeUntil !== ""
                text: view.failed ? "" : view.card.timeUntil
                tone: view.overdue ? view.red : view.theme.onSurface
                small: true
            }
            Item { Layout.fillWidth: true }
            MaterialIcon {
                name: "chevron_right"
                size: 22
                color: view.theme.onSurface
                opacity: 0.5
            }
        }

        RowLayout {
            visible: !view.failed && view.card.notes !== ""
            spacing: 8
            MaterialIcon {
                name: "sticky_note_2"
                size: 16
                color: view.theme.onSurface
                opacity: 0.6
            }
            Label {
                objectName: "preOrderNotes"
                Layout.fillWidth: true
                text: view.failed ? "" : view.card.notes
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.italic: true
                opacity: 0.75
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        Flow {
            visible: !view.failed && view.card.chips.length > 0
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: view.failed ? [] : view.card.chips
                delegate: Rectangle {
                    id: chip
                    required property string modelData
                    implicitWidth: chipLabel.implicitWidth + 16
                    implicitHeight: 26
                    radius: 13
                    color: Qt.rgba(0.5, 0.5, 0.5, view.theme.dark ? 0.25 : 0.12)
                    Label {
                        id: chipLabel
                        objectName: "preOrderChip"
                        anchors.centerIn: parent
                        text: chip.modelData
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                    }
                }
            }
        }
        Label {
            objectName: "preOrderMore"
            visible: !view.failed && view.card.moreText !== ""
            text: view.failed ? "" : view.card.moreText
            textFormat: Text.PlainText
            font.pixelSize: 12
            opacity: 0.6
        }
    }
}
