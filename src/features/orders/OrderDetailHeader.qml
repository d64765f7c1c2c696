import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The head of an order's detail: the full invoice number large and bold, its time below, the
// status badge on the right. A long number wraps rather than being cut.
RowLayout {
    id: header

    required property var detail

    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            objectName: "detailNumber"
            Layout.fillWidth: true
            text: header.detail.invoiceNumber ?? ""
            textFormat: Text.PlainText
            font.pixelSize: 22
            font.bold: true
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
        Label {
            objectName: "detailTime"
            text: header.detail.createdAt ?? ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            opacity: 0.7
        }
    }
    OrderStatusBadge {
        text: header.detail.statusText ?? ""
        tone: header.detail.statusTone ?? ""
    }
}
