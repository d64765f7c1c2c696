pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// The kitchen or the bar part of an order card: its header and one row per pending line.
ColumnLayout {
    id: part

    property string title
    property string iconName
    property color tint
    property var lines: []
    property themePalette theme

    spacing: 6

    RowLayout {
        spacing: 6
        MaterialIcon {
            name: part.iconName
            size: 18
            color: part.tint
        }
        Label {
            text: part.title
            color: part.tint
            font.pixelSize: 14
            font.bold: true
        }
    }

    Repeater {
        model: part.lines
        delegate: ColumnLayout {
            id: row
            required property var modelData
            Layout.fillWidth: true
            spacing: 2

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Label {
                    text: row.modelData.units + "x"
                    font.pixelSize: 16
                    font.bold: true
                }
                Label {
                    Layout.fillWidth: true
                    text: row.modelData.productName
                    font.pixelSize: 16
                    wrapMode: Text.Wrap
                }
                Rectangle {
                    visible: row.modelData.orderedViaQR
                    implicitWidth: qrLabel.implicitWidth + 10
                    implicitHeight: 18
                    radius: 4
                    color: "#8E24AA"
                    Label {
                        id: qrLabel
                        anchors.centerIn: parent
                        text: "QR"
                        color: "white"
                        font.pixelSize: 11
                        font.bold: true
                    }
                }
            }
            Label {
                visible: row.modelData.sides !== ""
                Layout.fillWidth: true
                Layout.leftMargin: 28
                text: row.modelData.sides
                wrapMode: Text.Wrap
                font.pixelSize: 14
                opacity: 0.8
            }
            Label {
                visible: row.modelData.modifiers !== ""
                Layout.fillWidth: true
                Layout.leftMargin: 28
                text: row.modelData.modifiers
                wrapMode: Text.Wrap
                font.pixelSize: 14
                opacity: 0.8
            }
            Rectangle {
                visible: row.modelData.notes !== ""
                Layout.fillWidth: true
                Layout.leftMargin: 28
                implicitHeight: notesLabel.implicitHeight + 8
                radius: 4
                color: Qt.rgba(1, 0.76, 0.03, 0.22)
                border.color: Qt.rgba(1, 0.76, 0.03, 0.6)
                Label {
                    id: notesLabel
                    anchors.fill: parent
                    anchors.margins: 4
                    text: row.modelData.notes
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    font.italic: true
                }
            }
        }
    }
}
