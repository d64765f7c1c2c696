import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One choice of a pre-order filter menu: its text, and a filled mark in the primary colour when
// it is in force, an outlined one otherwise. Without an entry it takes no room.
MenuItem {
    id: item

    // A map of "text", "value" and "marked", or undefined.
    property var entry
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    signal chosen(string value)

    visible: item.entry !== undefined
    height: visible ? implicitHeight : 0
    objectName: visible ? "menuEntry-" + item.entry.value : ""
    text: visible ? item.entry.text : ""
    Accessible.onPressAction: triggered()
    onTriggered: item.chosen(item.entry.value)
    contentItem: RowLayout {
        spacing: 12
        MaterialIcon {
            readonly property bool marked: item.visible && item.entry.marked
            name: marked ? "radio_button_checked" : "radio_button_unchecked"
            size: 20
            color: marked ? item.theme.primary : item.theme.onSurface
            opacity: marked ? 1 : 0.6
        }
        Label {
            Layout.fillWidth: true
            text: item.text
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.bold: item.visible && item.entry.marked
        }
    }
}
