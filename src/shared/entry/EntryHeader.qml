import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The header row of the selection cards: the app icon tile, a title with a subtitle and, at the
// right, a pill with an icon and a count.
RowLayout {
    id: header

    property bool dark: false
    property bool compact: false
    property string title
    property string subtitle
    property string countIcon
    property int count: 0
    property string countName: "count"
    property int titleSize: 24

    spacing: 16

    Rectangle {
        readonly property int tile: header.compact ? 52 : 60
        Layout.preferredWidth: tile
        Layout.preferredHeight: tile
        radius: 16
        color: header.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0.13, 0.45, 0.85, 0.08)
        AppLogo {
            anchors.fill: parent
            anchors.margins: header.compact ? 8 : 10
            sourceSize: Qt.size(64, 64)
            smooth: true
        }
    }
    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Label {
            textFormat: Text.PlainText
            objectName: "headerTitle"
            text: header.title
            font.family: "Geist"
            font.pixelSize: header.titleSize
            font.weight: Font.ExtraBold
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            text: header.subtitle
            font.family: "Geist"
            font.pixelSize: 15
            color: header.dark ? "#9AA0A8" : "#6B7280"
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
    Rectangle {
        implicitWidth: pillRow.implicitWidth + 24
        implicitHeight: 36
        radius: 18
        color: header.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 6
            MaterialIcon {
                name: header.countIcon
                size: 18
                color: header.Material.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                textFormat: Text.PlainText
                objectName: header.countName
                text: header.count
                font.family: "Geist"
                font.bold: true
                font.pixelSize: 15
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
