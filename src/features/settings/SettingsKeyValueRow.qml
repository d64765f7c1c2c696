import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One line of the backend printer panel: the label in a fixed grey column, the value in a
// monospace font.
RowLayout {
    id: row

    property string label
    property string value

    Layout.fillWidth: true
    spacing: 8
    Label {
        textFormat: Text.PlainText
        Layout.preferredWidth: 110
        text: row.label
        font.pixelSize: 14
        color: "#9E9E9E"
    }
    Label {
        textFormat: Text.PlainText
        objectName: "kvValue"
        Layout.fillWidth: true
        text: row.value
        font.family: "monospace"
        font.pixelSize: 14
        elide: Text.ElideRight
    }
}
