pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// The seats of one group as tiles, `columns` across with 8 pixels between them: taken seats
// orange with "Besetzt", free ones green. Empty: a search icon and `emptyText`.
Item {
    id: grid

    property var seats: []
    property int columns: 6
    property string emptyText
    property themePalette theme

    signal chosen(string seatId, string seatName)

    readonly property real gap: 8

    GridView {
        id: tiles
        objectName: "seatGrid"
        anchors.fill: parent
        clip: true
        visible: grid.seats.length > 0
        model: grid.seats
        cellWidth: width / grid.columns
        cellHeight: Math.max(76, cellWidth * 0.8)
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: cell
            required property var modelData
            width: tiles.cellWidth
            height: tiles.cellHeight

            ItemDelegate {
                id: tile
                objectName: "seatTile_" + cell.modelData.id
                anchors.fill: parent
                anchors.margins: grid.gap / 2
                padding: 4
                Accessible.name: cell.modelData.name + (cell.modelData.occupied ? ", Besetzt" : "")
                Accessible.onPressAction: clicked()
                onClicked: grid.chosen(cell.modelData.id, cell.modelData.name)
                readonly property color tint: cell.modelData.occupied ? "#FB8C00" : "#43A047"
                background: Rectangle {
                    radius: 10
                    color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, tile.down ? 0.3 : 0.14)
                    border.width: 2
                    border.color: tile.tint
                }
                contentItem: ColumnLayout {
                    spacing: 2
                    Item { Layout.fillHeight: true }
                    MaterialIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "event_seat"
                        size: 24
                        color: tile.tint
                    }
                    Label {
                        objectName: "seatTileName"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: cell.modelData.name
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.bold: true
                        color: grid.theme.onSurface
                    }
                    Label {
                        objectName: "seatTileBusy"
                        textFormat: Text.PlainText
                        Layout.alignment: Qt.AlignHCenter
                        visible: cell.modelData.occupied
                        text: "Besetzt"
                        font.pixelSize: 11
                        color: tile.tint
                    }
                    Item { Layout.fillHeight: true }
                }
            }
        }
    }

    ColumnLayout {
        objectName: "seatGridEmpty"
        anchors.centerIn: parent
        visible: grid.seats.length === 0
        spacing: 8
        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "search"
            size: 40
            color: grid.theme.onSurface
            opacity: 0.5
        }
        Label {
            objectName: "seatGridEmptyText"
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: grid.emptyText
            color: grid.theme.onSurface
            opacity: 0.7
        }
    }
}
