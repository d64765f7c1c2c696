pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Sonderbuchung auswählen": the special-booking seats as tiles in two columns (width to height
// 1.2), each with its kind's icon and colour and the seat's name; "Abbrechen" is the only action.
Pane {
    id: view

    required property SpecialBookingsDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property real tileWidth: 180

    padding: 24
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: view.theme.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        Label {
            textFormat: Text.PlainText
            objectName: "specialBookingsDialogTitle"
            text: "Sonderbuchung auswählen"
            font.pixelSize: 22
            font.bold: true
        }

        GridLayout {
            objectName: "specialBookingTiles"
            visible: view.dialog.tiles.length > 0
            columns: 2
            columnSpacing: 12
            rowSpacing: 12

            Repeater {
                model: view.dialog.tiles
                delegate: ItemDelegate {
                    id: tile
                    required property var modelData
                    objectName: "special-seat-" + modelData.id
                    text: modelData.name
                    Layout.preferredWidth: view.tileWidth
                    Layout.preferredHeight: view.tileWidth / 1.2
                    Accessible.onPressAction: clicked()
                    onClicked: view.dialog.choose(modelData.id)
                    background: Rectangle {
                        radius: 12
                        color: tile.down ? Qt.rgba(0.5, 0.5, 0.5, 0.15) : view.theme.cardColor
                        border.color: view.theme.cardBorder
                    }
                    contentItem: ColumnLayout {
                        spacing: 8
                        Item { Layout.fillHeight: true }
                        MaterialIcon {
                            Layout.alignment: Qt.AlignHCenter
                            name: tile.modelData.icon
                            size: 40
                            color: tile.modelData.colour
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: tile.modelData.name
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: 15
                            font.bold: true
                        }
                        Item { Layout.fillHeight: true }
                    }
                }
            }
        }

        Button {
            objectName: "cancelSpecialBooking"
            Layout.alignment: Qt.AlignRight
            text: "Abbrechen"
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: view.dialog.cancel()
        }
    }
}
