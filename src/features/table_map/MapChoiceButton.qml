import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// A tab or section choice of the table map; the chosen one is filled in the primary colour.
// Names come from the backend and are shown as plain text.
Button {
    id: choice

    property bool selected: false
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    checkable: false
    highlighted: selected
    Accessible.description: selected ? "Ausgewählt" : ""
    Accessible.onPressAction: clicked()

    contentItem: Label {
        text: choice.text
        textFormat: Text.PlainText
        font.pixelSize: 15
        font.bold: choice.selected
        color: choice.selected ? choice.theme.onPrimary : choice.theme.onSurface
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitWidth: 96
        implicitHeight: 44
        radius: 22
        color: choice.selected ? choice.theme.primary : "transparent"
        border.width: choice.selected ? 0 : 1
        border.color: choice.theme.divider
        opacity: choice.pressed ? 0.8 : 1
    }
}
