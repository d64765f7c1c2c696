import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One row of the detail: the label on the left, the value on the right; both bold on request.
RowLayout {
    id: row

    property string label
    property string value
    property bool isBold: false

    spacing: 12

    Label {
        objectName: "detailLabel"
        Layout.fillWidth: true
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: row.isBold ? 17 : 14
        font.bold: row.isBold
        opacity: row.isBold ? 1 : 0.75
        elide: Text.ElideRight
    }
    Label {
        objectName: "detailValue"
        Layout.maximumWidth: row.width * 0.6
        text: row.value
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignRight
        font.pixelSize: row.isBold ? 17 : 14
        font.bold: row.isBold
        elide: Text.ElideRight
    }
}
