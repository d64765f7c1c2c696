import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A label on the left and an amount on the right, as the receipt previews' sums show them.
RowLayout {
    id: row

    property string label
    property string amount
    property int fontSize: 14
    property bool bold: false
    property color colour: "black"

    spacing: 8

    Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        elide: Text.ElideRight
        text: row.label
        font.pixelSize: row.fontSize
        font.bold: row.bold
        color: row.colour
    }
    Label {
        textFormat: Text.PlainText
        text: row.amount
        font.pixelSize: row.fontSize
        font.bold: row.bold
        color: row.colour
    }
}
