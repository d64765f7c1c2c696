pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One cart on the kitchen monitor: where it goes, how long it has waited, the units still to
// make (kitchen and bar part) and "Erledigt". Shows what it is given; the screen completes.
Rectangle {
    id: card

    // One card of KitchenMonitorScreenState's cards. Each part changes on its own, so a new
    // waiting time leaves the lines (and how far they are paged) as they are.
    property string headline
    property string elapsedText
    property string timeColourName // "green", "orange", "red" or "grey"
    property bool showKitchen
    property bool showBar
    property var kitchenLines: []
    property var barLines: []
    property themePalette theme
    signal completeRequested()

    readonly property color kitchenColour: "#FB8C00"
    readonly property color barColour: "#1E88E5"
    readonly property color doneColour: "#43A047"
    readonly property color timeColour: {
        switch (card.timeColourName) {
        case "green": return "#43A047"
        case "orange": return "#FB8C00"
        case "red": return "#E53935"
        }
        return "#9E9E9E"
    }

    // More lines than the body's height: the cue is shown (its own room does not count, so
    // showing it cannot change the answer).
    readonly property bool overflows: content.implicitHeight > bodyArea.height + 0.5
    // The order lines out of sight (a line with its sides, modifiers and note counts once; one
    // not wholly in sight counts as out of sight), and where the next page of the body starts:
    // at the first line not wholly in sight below (with its part's header for a part's first
    // line), or a whole body further down where that line already starts at the top.
    readonly property var outOfSight: {
        const top = body.contentY
        const bottom = top + body.height
        let above = 0
        let below = 0
        let nextPage = -1
        for (const part of [kitchenPart, barPart]) {
            if (!part.visible)
                continue
            const rows = part.lineRows()
            for (let i = 0; i < rows.length; ++i) {
                const lineTop = part.y + rows[i].y
                const lineBottom = lineTop + rows[i].height
                if (lineBottom > bottom + 0.5) {
                    ++below
                    if (nextPage < 0)
                        nextPage = i === 0 ? part.y : lineTop
                } else if (lineTop < top - 0.5) {
                    ++above
                }
            }
        }
        if (below > 0 && nextPage <= top + 0.5)
            nextPage = bottom
        return { above: above, below: below, nextPage: nextPage }
    }
    readonly property bool scrolling: scrollAnimation.running
    // A whole body further: the next page comes to the top; with nothing below, back to the start.
    function scrollToOutOfSight() {
        const last = Math.max(0, body.contentHeight - body.height)
        scrollAnimation.to = outOfSight.below > 0 ? Math.min(last, outOfSight.nextPage) : 0
        scrollAnimation.restart()
    }

    radius: 12
    color: theme.cardColor
    border.width: 2
    border.color: Qt.rgba(timeColour.r, timeColour.g, timeColour.b, 0.5)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            // The whole width beside the time badge is the title's (no icon before it): a long
            // seat and section name is set smaller before it is cut.
            Label {
                textFormat: Text.PlainText
                objectName: "cardHeadline"
                Layout.fillWidth: true
                text: card.headline
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 18
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 13
            }
            Rectangle {
                visible: card.elapsedText !== ""
                implicitWidth: timeRow.implicitWidth + 14
                implicitHeight: 26
                radius: 13
                color: Qt.rgba(card.timeColour.r, card.timeColour.g, card.timeColour.b, 0.14)
                RowLayout {
                    id: timeRow
                    anchors.centerIn: parent
                    spacing: 4
                    MaterialIcon {
                        name: "schedule"
                        size: 15
                        color: card.timeColour
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "cardElapsed"
                        text: card.elapsedText
                        color: card.timeColour
                        font.pixelSize: 13
                        font.bold: true
                    }
                }
            }
        }

        // The lines scroll inside the card; when they do not all fit, a cue below them says how
        // many are out of sight and scrolls to them, so no line is missed.
        Item {
            id: bodyArea
            Layout.fillWidth: true
            Layout.fillHeight: true

            Flickable {
                id: body
                objectName: "cardBody"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: cue.visible ? cue.top : parent.bottom
                anchors.bottomMargin: cue.visible ? 4 : 0
                clip: true
                contentWidth: width
                contentHeight: content.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                NumberAnimation on contentY {
                    id: scrollAnimation
                    running: false
                    duration: 200
                    easing.type: Easing.OutCubic
                }

                ColumnLayout {
                    id: content
                    width: body.width
                    spacing: 4

                    MonitorCardPart {
                        id: kitchenPart
                        Layout.fillWidth: true
                        visible: card.showKitchen
                        title: "Küche"
                        iconName: "restaurant"
                        tint: card.kitchenColour
                        lines: card.kitchenLines
                        theme: card.theme
                    }
                    Item {
                        visible: card.showKitchen && card.showBar
                        implicitHeight: 8
                    }
                    MonitorCardPart {
                        id: barPart
                        Layout.fillWidth: true
                        visible: card.showBar
                        title: "Bar"
                        iconName: "local_bar"
                        tint: card.barColour
                        lines: card.barLines
                        theme: card.theme
                    }
                }
            }

            ItemDelegate {
                id: cue
                objectName: "moreLinesCue"
                visible: card.overflows
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                implicitHeight: 34
                padding: 0
                text: card.outOfSight.below > 0 ? "+ " + card.outOfSight.below + " weitere"
                    : card.outOfSight.above > 0 ? "+ " + card.outOfSight.above + " weitere oben"
                    : "Nach oben"
                Accessible.onPressAction: clicked()
                onClicked: card.scrollToOutOfSight()
                background: Rectangle {
                    radius: 6
                    color: Qt.rgba(card.timeColour.r, card.timeColour.g, card.timeColour.b, 0.14)
                }
                contentItem: RowLayout {
                    spacing: 6
                    Item { Layout.fillWidth: true }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "moreLinesText"
                        text: cue.text
                        font.pixelSize: 15
                        font.bold: true
                        color: card.theme.onSurface
                    }
                    MaterialIcon {
                        name: card.outOfSight.below > 0 ? "expand_more" : "expand_less"
                        size: 20
                        color: card.theme.onSurface
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }

        Button {
            objectName: "doneButton"
            Layout.fillWidth: true
            text: "Erledigt"
            icon.source: ""
            highlighted: true
            Material.accent: card.doneColour
            Material.background: card.doneColour
            Material.foreground: "white"
            Accessible.onPressAction: clicked()
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                MaterialIcon {
                    name: "check"
                    size: 20
                    color: "white"
                }
                Label {
                    textFormat: Text.PlainText
                    text: "Erledigt"
                    color: "white"
                    font.pixelSize: 16
                    font.bold: true
                }
                Item { Layout.fillWidth: true }
            }
            onClicked: card.completeRequested()
        }
    }
}
