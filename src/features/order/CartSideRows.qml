pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// The sides of a cart line under their group's heading: a sign, the name and the surcharge.
ColumnLayout {
    id: rows

    property var groups: []
    property themePalette theme

    spacing: 2

    Repeater {
        model: rows.groups
        delegate: ColumnLayout {
            id: group
            required property var modelData
            Layout.fillWidth: true
            spacing: 2

            Label {
                textFormat: Text.PlainText
                visible: group.modelData.heading !== ""
                text: group.modelData.heading
                font.pixelSize: 11
                font.bold: true
                opacity: 0.6
            }
            Repeater {
                model: group.modelData.rows
                delegate: RowLayout {
                    id: sideRow
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 6
                    Label {
                        textFormat: Text.PlainText
                        text: sideRow.modelData.sign
                        font.pixelSize: 13
                        font.bold: true
                        color: sideRow.modelData.sign === "-" ? "#E53935" : "#43A047"
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: sideRow.modelData.name
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                    }
                    Label {
                        textFormat: Text.PlainText
                        visible: sideRow.modelData.amount !== ""
                        text: sideRow.modelData.amount
                        font.family: "DejaVu Sans Mono"
                        font.pixelSize: 12
                        opacity: 0.75
                    }
                }
            }
        }
    }
}
