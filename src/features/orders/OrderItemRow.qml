import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One line of an order: a quantity badge ("2×"), the product with its note below, the line total.
RowLayout {
    id: row

    required property var line
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    OrderColors { id: colours }

    spacing: 10

    Rectangle {
        Layout.alignment: Qt.AlignTop
        implicitWidth: Math.max(34, quantity.implicitWidth + 12)
        implicitHeight: 26
        radius: 6
        color: colours.tint(colours.blue, 0.15)
        Label {
            id: quantity
            objectName: "itemQuantity"
            anchors.centerIn: parent
            text: row.line.quantity
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: colours.blue
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            objectName: "itemName"
            Layout.fillWidth: true
            text: row.line.productName
            textFormat: Text.PlainText
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "itemNotes"
            Layout.fillWidth: true
            visible: row.line.hasNotes
            text: row.line.notes
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.italic: true
            color: colours.grey
            wrapMode: Text.Wrap
        }
    }

    Label {
        objectName: "itemTotal"
        Layout.alignment: Qt.AlignTop
        text: row.line.total
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.bold: true
    }
}
