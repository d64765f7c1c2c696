import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// A card of the narrow detail: its title in bold and, below it, the rows it is given.
Rectangle {
    id: card

    property string title
    default property alias rows: column.data
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    implicitHeight: column.implicitHeight + 32
    color: theme.cardColor
    border.color: theme.cardBorder
    radius: theme.cardRadius

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        Label {
            objectName: "cardTitle"
            Layout.fillWidth: true
            text: card.title
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.bold: true
        }
    }
}
