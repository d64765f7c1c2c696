pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The "open" view: a summary of the open tables with chips per section, then one card per open
// table, the most recently active first; a tap opens order entry for the table.
Item {
    id: openList

    required property TableMapScreenState map
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property var view: visible ? map.openTables : ({ empty: true })

    Label {
        objectName: "openTablesEmpty"
        anchors.centerIn: parent
        visible: openList.view.empty
        text: "Keine offenen Tische vorhanden"
        textFormat: Text.PlainText
        font.pixelSize: 16
        opacity: 0.7
    }

    Flickable {
        id: scroller
        objectName: "openTablesRows"
        anchors.fill: parent
        visible: !openList.view.empty
        clip: true
        contentHeight: rows.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: rows
            width: scroller.width
            spacing: 10

            Pane {
                objectName: "openTablesSummary"
                Layout.fillWidth: true
                padding: 16
                background: Rectangle {
                    radius: 12
                    color: openList.theme.cardColor
                    border.color: openList.theme.cardBorder
                }
                ColumnLayout {
                    width: parent.width
                    spacing: 6
                    Label { textFormat: Text.PlainText; text: "Offene Tische"; font.pixelSize: 16; font.bold: true }
                    Label {
                        objectName: "openTablesCount"
                        textFormat: Text.PlainText
                        text: openList.view.countText || ""
                        opacity: 0.75
                    }
                    Label {
                        objectName: "openTablesTotal"
                        textFormat: Text.PlainText
                        text: openList.view.totalText || ""
                        font.pixelSize: 28
                        font.bold: true
                        color: openList.theme.primary
                    }
                    Flow {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        spacing: 8
                        visible: (openList.view.chips || []).length > 0
                        Repeater {
                            model: openList.view.chips || []
                            delegate: Button {
                                required property var modelData
                                objectName: "openTablesChip"
                                checkable: true
                                checked: modelData.selected
                                text: modelData.name
                                Accessible.name: modelData.name
                                Accessible.onPressAction: clicked()
                                onClicked: openList.map.selectOpenTablesFilter(modelData.id)
                            }
                        }
                    }
                }
            }

            Repeater {
                model: openList.view.empty ? [] : openList.view.rows
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    objectName: "openTableRow"
                    Layout.fillWidth: true
                    padding: 14
                    text: modelData.title
                    Accessible.name: modelData.title
                    Accessible.onPressAction: clicked()
                    onClicked: openList.map.openCartSeat(modelData.seatId)
                    background: Rectangle {
                        radius: 12
                        color: openList.theme.cardColor
                        border.color: openList.theme.cardBorder
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: row.modelData.title
                                font.bold: true
                                font.pixelSize: 16
                                elide: Text.ElideRight
                            }
                            Label {
                                textFormat: Text.PlainText
                                visible: row.modelData.section.length > 0
                                text: row.modelData.section
                                opacity: 0.7
                            }
                            Row {
                                spacing: 4
                                MaterialIcon {
                                    name: "schedule"
                                    size: 14
                                    color: openList.theme.onSurface
                                    opacity: 0.6
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    text: row.modelData.time
                                    font.pixelSize: 12
                                    opacity: 0.7
                                }
                            }
                        }
                        ColumnLayout {
                            spacing: 2
                            Label {
                                textFormat: Text.PlainText
                                Layout.alignment: Qt.AlignRight
                                text: row.modelData.amount
                                font.pixelSize: 18
                                font.bold: true
                                color: openList.theme.primary
                            }
                            Label {
                                textFormat: Text.PlainText
                                Layout.alignment: Qt.AlignRight
                                text: row.modelData.pieces
                                font.pixelSize: 12
                                opacity: 0.7
                            }
                        }
                    }
                }
            }
        }
    }
}
