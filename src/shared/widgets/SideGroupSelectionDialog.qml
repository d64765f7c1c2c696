pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The sides of a product in side groups: one collapsible card per group with its tag, rules and
// count, the sides with their options, a note and the running total.
Pane {
    id: view

    required property SideGroupSelectionDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    function toneColor(tone) {
        if (tone === "orange")
            return "#FB8C00"
        if (tone === "green")
            return "#43A047"
        if (tone === "blue")
            return "#1E88E5"
        return "#9E9E9E"
    }
    // Every tap rebuilds the cards; the list keeps its place.
    function keepingPlace(action) {
        const y = groupList.contentY
        action()
        Qt.callLater(() => groupList.contentY = Math.min(y, Math.max(groupList.originY, groupList.contentHeight - groupList.height)))
    }

    objectName: "sideGroupSelectionDialog"
    implicitWidth: Math.min(600, view.Window.width > 0 ? view.Window.width - 32 : 600)
    implicitHeight: Math.min(700, view.Window.height > 0 ? view.Window.height - 32 : 700,
                             header.implicitHeight + groupList.contentHeight + notes.implicitHeight + footer.implicitHeight + 48)
    padding: 0
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: view.theme.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DialogTitleBar {
            id: header
            Layout.fillWidth: true
            title: view.dialog.title
            subtitle: "Beilagen auswählen"
            theme: view.theme
            onCloseRequested: view.dialog.cancel()
        }

        ListView {
            id: groupList
            objectName: "groupList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: Math.min(contentHeight, 160)
            clip: true
            spacing: 10
            topMargin: 12
            bottomMargin: 4
            model: view.dialog.groups
            delegate: Rectangle {
                id: card

                required property var modelData
                readonly property var group: modelData

                objectName: "group_" + group.id
                x: 16
                width: groupList.width - 32
                height: cardColumn.implicitHeight
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: group.warnFrame ? Qt.rgba(0.98, 0.55, 0, 0.6) : view.theme.divider
                clip: true

                Behavior on height { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }

                Column {
                    id: cardColumn
                    width: parent.width

                    // Header: opens or closes the card.
                    Item {
                        width: parent.width
                        height: headRow.implicitHeight + 20
                        PageActions.marked: true
                        Accessible.role: Accessible.Button
                        Accessible.name: card.group.name
                        Accessible.onPressAction: view.dialog.toggleGroup(card.group.id)
                        MouseArea {
                            anchors.fill: parent
                            onClicked: view.keepingPlace(() => view.dialog.toggleGroup(card.group.id))
                        }
                        RowLayout {
                            id: headRow
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            spacing: 10
                            Rectangle {
                                objectName: "groupTag"
                                implicitWidth: tagLabel.implicitWidth + 12
                                implicitHeight: tagLabel.implicitHeight + 6
                                radius: 6
                                color: view.toneColor(card.group.tagTone)
                                Label {
                                    id: tagLabel
                                    anchors.centerIn: parent
                                    textFormat: Text.PlainText
                                    text: card.group.tag
                                    color: "white"
                                    font.pixelSize: 11
                                    font.bold: true
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    textFormat: Text.PlainText
                                    text: card.group.name
                                    font.pixelSize: 16
                                    font.bold: true
                                    elide: Text.ElideRight
                                }
                                Label {
                                    objectName: "groupDescription"
                                    Layout.fillWidth: true
                                    textFormat: Text.PlainText
                                    text: card.group.description
                                    font.pixelSize: 12
                                    color: "#9E9E9E"
                                }
                            }
                            Rectangle {
                                objectName: "selectionBadge"
                                visible: card.group.showBadge
                                implicitWidth: badgeLabel.implicitWidth + 16
                                implicitHeight: badgeLabel.implicitHeight + 6
                                radius: height / 2
                                color: view.toneColor(card.group.badgeTone)
                                Label {
                                    id: badgeLabel
                                    anchors.centerIn: parent
                                    textFormat: Text.PlainText
                                    text: card.group.badgeText
                                    color: "white"
                                    font.pixelSize: 12
                                    font.bold: true
                                }
                            }
                            MaterialIcon {
                                name: "expand_more"
                                size: 24
                                color: view.theme.onSurface
                                rotation: card.group.expanded ? 0 : 180
                                Behavior on rotation { NumberAnimation { duration: 200 } }
                            }
                        }
                    }

                    // Body: the group's sides.
                    Column {
                        width: parent.width
                        visible: card.group.expanded
                        bottomPadding: 4
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: view.theme.divider
                        }
                        Repeater {
                            model: card.group.sides
                            delegate: Column {
                                id: sideEntry
                                required property var modelData
                                readonly property var side: modelData
                                width: card.width

                                SideCheckRow {
                                    width: parent.width
                                    dense: true
                                    name: sideEntry.side.name
                                    priceText: sideEntry.side.priceText
                                    checked: sideEntry.side.ticked
                                    enabled: sideEntry.side.enabled
                                    onToggled: view.keepingPlace(() => view.dialog.toggleSide(card.group.id, sideEntry.side.id))
                                    trailing: [
                                        ToolButton {
                                            visible: sideEntry.side.hasSubOptions && sideEntry.side.ticked
                                            implicitWidth: 32
                                            implicitHeight: 32
                                            Accessible.name: "Optionen"
                                            Accessible.onPressAction: clicked()
                                            onClicked: view.keepingPlace(() => view.dialog.toggleOptionsPanel(card.group.id, sideEntry.side.id))
                                            contentItem: MaterialIcon {
                                                name: "expand_more"
                                                size: 20
                                                color: view.theme.onSurface
                                                rotation: sideEntry.side.optionsOpen ? 0 : 180
                                                Behavior on rotation { NumberAnimation { duration: 200 } }
                                            }
                                        }
                                    ]
                                }

                                // The options under a ticked side.
                                Rectangle {
                                    visible: sideEntry.side.optionsOpen
                                    x: 40
                                    width: parent.width - 52
                                    height: visible ? optionColumn.implicitHeight + 12 : 0
                                    radius: 8
                                    color: Qt.rgba(0.5, 0.5, 0.5, 0.12)
                                    Column {
                                        id: optionColumn
                                        x: 8
                                        y: 6
                                        width: parent.width - 16
                                        Label {
                                            textFormat: Text.PlainText
                                            text: "Optionen:"
                                            font.bold: true
                                            font.pixelSize: 13
                                        }
                                        Repeater {
                                            model: sideEntry.side.options
                                            delegate: SideCheckRow {
                                                required property var modelData
                                                width: optionColumn.width
                                                dense: true
                                                name: modelData.name
                                                priceText: modelData.priceText
                                                checked: modelData.ticked
                                                enabled: modelData.enabled
                                                onToggled: view.keepingPlace(() => view.dialog.toggleSubOption(card.group.id, sideEntry.side.id, modelData.id))
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        NotesField {
            id: notes
            Layout.fillWidth: true
            Layout.margins: 16
        }

        DialogTotalFooter {
            id: footer
            Layout.fillWidth: true
            totalText: view.dialog.totalText
            canConfirm: view.dialog.canConfirm
            onCancelRequested: view.dialog.cancel()
            onConfirmRequested: view.dialog.confirm(notes.text)
        }
    }
}
