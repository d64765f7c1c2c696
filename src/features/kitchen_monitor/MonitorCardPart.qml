pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// The kitchen or the bar part of an order card: its header and one row per pending line.
// Plain positioners: wrapped labels inside nested layouts misplaced the unit counts.
Column {
    id: part

    property string title
    property string iconName
    property color tint
    property var lines: []
    property themePalette theme
    readonly property int indent: 30

    spacing: 6

    // The rows of the lines, top to bottom (the card counts those out of sight).
    function lineRows() {
        const rows = []
        for (let i = 0; i < children.length; ++i) {
            if (children[i].isLine === true)
                rows.push(children[i])
        }
        return rows
    }

    Row {
        spacing: 6
        MaterialIcon {
            name: part.iconName
            size: 18
            color: part.tint
        }
        Label {
            textFormat: Text.PlainText
            text: part.title
            color: part.tint
            font.pixelSize: 14
            font.bold: true
        }
    }

    Repeater {
        model: part.lines
        delegate: Column {
            id: row
            objectName: "monitorLine"
            required property var modelData
            readonly property bool isLine: true
            width: part.width
            spacing: 2

            Item {
                width: row.width
                height: Math.max(unitsLabel.implicitHeight, nameLabel.implicitHeight)
                Label {
                    id: unitsLabel
                    textFormat: Text.PlainText
                    width: part.indent
                    text: row.modelData.units + "x"
                    font.pixelSize: 16
                    font.bold: true
                }
                Label {
                    id: nameLabel
                    textFormat: Text.PlainText
                    x: part.indent
                    width: parent.width - x - (qrBadge.visible ? qrBadge.width + 6 : 0)
                    text: row.modelData.productName
                    font.pixelSize: 16
                    wrapMode: Text.Wrap
                }
                Rectangle {
                    id: qrBadge
                    anchors.right: parent.right
                    y: 2
                    visible: row.modelData.orderedViaQR
                    width: qrLabel.implicitWidth + 10
                    height: 18
                    radius: 4
                    color: "#8E24AA"
                    Label {
                        id: qrLabel
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: "QR"
                        color: "white"
                        font.pixelSize: 11
                        font.bold: true
                    }
                }
            }
            Label {
                textFormat: Text.PlainText
                visible: row.modelData.sides !== ""
                x: part.indent
                width: row.width - x
                text: row.modelData.sides
                wrapMode: Text.Wrap
                font.pixelSize: 14
                opacity: 0.8
            }
            Label {
                textFormat: Text.PlainText
                visible: row.modelData.modifiers !== ""
                x: part.indent
                width: row.width - x
                text: row.modelData.modifiers
                wrapMode: Text.Wrap
                font.pixelSize: 14
                opacity: 0.8
            }
            Rectangle {
                visible: row.modelData.notes !== ""
                x: part.indent
                width: row.width - x
                height: notesLabel.implicitHeight + 8
                radius: 4
                color: Qt.rgba(1, 0.76, 0.03, 0.22)
                border.color: Qt.rgba(1, 0.76, 0.03, 0.6)
                Label {
                    id: notesLabel
                    textFormat: Text.PlainText
                    x: 4
                    y: 4
                    width: parent.width - 8
                    text: row.modelData.notes
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    font.italic: true
                }
            }
        }
    }
}
