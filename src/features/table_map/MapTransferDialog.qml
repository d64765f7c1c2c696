pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Tisch <name> umbuchen": a search by name, one tab per group with the number of its tables the
// search finds (only with two groups or more), and the tables as square tiles, occupied ones
// orange with "Besetzt", free ones green. A tile moves the cart there; "Abbrechen" and the close
// icon move nothing. On a narrow screen (below 600) the content takes 95 % × 80 % of the screen
// and the grid 4 columns, else 600 × 500 and 6 columns.
Pane {
    id: view

    required property MapTransferDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property real screenWidth: view.Window.width > 0 ? view.Window.width : 1280
    readonly property real screenHeight: view.Window.height > 0 ? view.Window.height : 800
    readonly property bool narrow: view.dialog.isNarrow(screenWidth)
    readonly property int columns: view.dialog.columns(screenWidth)

    objectName: "mapTransferDialog"
    padding: 20
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: view.theme.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "mapTransferTitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: view.dialog.title
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
            }
            ToolButton {
                Accessible.name: "Schließen"
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.cancel()
                contentItem: MaterialIcon { name: "close"; size: 22; color: view.theme.onSurface }
            }
        }

        ColumnLayout {
            Layout.preferredWidth: view.narrow ? view.screenWidth * 0.95 - 2 * view.padding : 600
            Layout.preferredHeight: view.narrow ? view.screenHeight * 0.8 - 140 : 500
            spacing: 10

            MapSearchField {
                objectName: "mapTransferSearch"
                inputName: "mapTransferSearchInput"
                Layout.fillWidth: true
                dense: true
                hint: "Tisch suchen..."
                onEdited: text => view.dialog.searchText = text
            }

            // More groups than the width holds: the tabs scroll inside the bar, with a cue at the
            // edge past which more of them lie.
            ScrollingTabBar {
                id: tabs
                objectName: "mapTransferTabs"
                Layout.fillWidth: true
                fadeColor: view.theme.dialogColor
                arrowColor: view.theme.onSurface
                visible: view.dialog.showsTabs
                currentIndex: view.dialog.currentTab
                onCurrentIndexChanged: view.dialog.currentTab = currentIndex

                Repeater {
                    model: view.dialog.tabNames
                    delegate: TabButton {
                        id: tab
                        required property string modelData
                        required property int index
                        objectName: "mapTransferTab-" + index
                        // The group name is outside text: only a plain label shows it.
                        width: implicitWidth
                        Accessible.name: modelData
                        Accessible.onPressAction: clicked()
                        contentItem: RowLayout {
                            spacing: 6
                            Label {
                                textFormat: Text.PlainText
                                text: tab.modelData
                                font.pixelSize: 14
                                font.bold: tab.checked
                                color: tab.checked ? view.theme.primary : view.theme.onSurface
                            }
                            Rectangle {
                                objectName: "mapTransferBadge"
                                implicitWidth: Math.max(20, badgeText.implicitWidth + 10)
                                implicitHeight: 20
                                radius: 10
                                color: tab.checked ? view.theme.primary : view.theme.divider
                                Label {
                                    id: badgeText
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    text: view.dialog.badges.length > tab.index ? view.dialog.badges[tab.index] : 0
                                    font.pixelSize: 11
                                    font.bold: true
                                    color: tab.checked ? view.theme.onPrimary : view.theme.onSurface
                                }
                            }
                        }
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ColumnLayout {
                    objectName: "mapTransferEmpty"
                    anchors.centerIn: parent
                    visible: view.dialog.seats.length === 0
                    spacing: 8
                    MaterialIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "search"
                        size: 48
                        color: "grey"
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.alignment: Qt.AlignHCenter
                        text: view.dialog.emptyText
                        font.pixelSize: 15
                        color: "grey"
                    }
                }

                GridView {
                    id: grid
                    objectName: "mapTransferGrid"
                    anchors.fill: parent
                    visible: view.dialog.seats.length > 0
                    clip: true
                    cellWidth: width / view.columns
                    cellHeight: cellWidth
                    boundsBehavior: Flickable.StopAtBounds
                    model: view.dialog.seats
                    ScrollBar.vertical: ScrollBar {}

                    delegate: Item {
                        id: cell
                        required property var modelData
                        width: grid.cellWidth
                        height: grid.cellHeight

                        ItemDelegate {
                            id: tile
                            objectName: "mapTransferSeat-" + cell.modelData.id
                            anchors.fill: parent
                            anchors.margins: 4
                            readonly property color tint: cell.modelData.occupied ? "#FB8C00" : "#43A047"
                            Accessible.name: cell.modelData.name
                            Accessible.description: cell.modelData.occupied ? "Besetzt" : "Frei"
                            Accessible.onPressAction: clicked()
                            onClicked: view.dialog.choose(cell.modelData.id)
                            padding: 4
                            background: Rectangle {
                                radius: 10
                                color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, tile.down ? 0.30 : 0.15)
                                border.color: tile.tint
                                border.width: 1
                            }
                            contentItem: ColumnLayout {
                                spacing: 2
                                Item { Layout.fillHeight: true }
                                MaterialIcon {
                                    Layout.alignment: Qt.AlignHCenter
                                    name: "table_restaurant"
                                    size: view.narrow ? 20 : 26
                                    color: tile.tint
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: cell.modelData.name
                                    horizontalAlignment: Text.AlignHCenter
                                    font.pixelSize: view.narrow ? 12 : 14
                                    font.bold: true
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    Layout.alignment: Qt.AlignHCenter
                                    visible: cell.modelData.occupied
                                    text: "Besetzt"
                                    font.pixelSize: 10
                                    color: tile.tint
                                }
                                Item { Layout.fillHeight: true }
                            }
                        }
                    }
                }
            }
        }

        Button {
            objectName: "mapTransferCancel"
            Layout.alignment: Qt.AlignRight
            text: "Abbrechen"
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: view.dialog.cancel()
        }
    }
}
