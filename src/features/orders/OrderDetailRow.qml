import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One row of the detail: the label on the left, the value on the right; both bold on request.
// Neither is ever cut: a long value (a split payment, a long staff or seat name) wraps onto
// further lines, so staff read the whole of it.
RowLayout {
    id: row

    property string label
    property string value
    property bool isBold: false

    spacing: 12

    Label {
        id: labelText
        objectName: "detailLabel"
        Layout.alignment: Qt.AlignTop
        Layout.preferredWidth: Math.min(implicitWidth, row.width * 0.45)
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: row.isBold ? 17 : 14
        font.bold: row.isBold
        opacity: row.isBold ? 1 : 0.75
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }
    Label {
        objectName: "detailValue"
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        text: row.value
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignRight
        font.pixelSize: row.isBold ? 17 : 14
        font.bold: row.isBold
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }
}
