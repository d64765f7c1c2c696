import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// A card of the narrow detail: its title in bold and, below it, the rows it is given, each as
// wide as the card's column. A plain column, not a layout: rows made by a Repeater come and go
// with the order shown, also while the detail is hidden, and a Qt 6.4 layout kept pointers to
// rows that had gone and crashed on the next resize.
Rectangle {
    id: card

    property string title
    default property alias rows: column.data
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    implicitHeight: column.implicitHeight + 32
    color: theme.cardColor
    border.color: theme.cardBorder
    radius: theme.cardRadius

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10

        Label {
            objectName: "cardTitle"
            width: column.width
            text: card.title
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.bold: true
        }
    }
}
