import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// One filter chip of the order history; the selected one is filled with the accent colour.
AbstractButton {
    id: chip

    property bool selected
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    implicitHeight: 36
    implicitWidth: label.implicitWidth + 32
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: selected ? "ausgewählt" : ""
    Accessible.onPressAction: clicked()

    background: Rectangle {
        radius: height / 2
        color: chip.selected ? chip.theme.primary : (chip.down ? chip.theme.divider : "transparent")
        border.width: chip.selected ? 0 : 1
        border.color: chip.theme.cardBorder
    }

    contentItem: Label {
        id: label
        objectName: "chipLabel"
        text: chip.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 14
        font.bold: chip.selected
        color: chip.selected ? chip.theme.onPrimary : chip.theme.onSurface
    }
}
