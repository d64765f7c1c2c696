import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// A notice tinted in its colour: icon, title in semi-bold and the text below in small grey type.
Rectangle {
    id: tile

    property color tint: "#FF9800"
    property string iconName: "info"
    property string title
    property string text

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 24
    radius: 10
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.5)
    border.width: 1

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 12
        spacing: 12
        MaterialIcon {
            Layout.alignment: Qt.AlignTop
            name: tile.iconName
            size: 24
            color: tile.tint
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                textFormat: Text.PlainText
                objectName: "tileTitle"
                Layout.fillWidth: true
                text: tile.title
                font.pixelSize: 15
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Label {
                textFormat: Text.PlainText
                objectName: "tileText"
                Layout.fillWidth: true
                visible: tile.text.length > 0
                text: tile.text
                font.pixelSize: 13
                color: "#9E9E9E"
                wrapMode: Text.Wrap
            }
        }
    }
}
