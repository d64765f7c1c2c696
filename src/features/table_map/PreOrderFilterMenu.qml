pragma ComponentBehavior: Bound
import QtQuick
import QtQml.Models
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// A filter menu of the pre-order list below its button: one entry per choice, the one in force
// with a filled mark in the primary colour, the others with an outlined one. Choosing an entry
// reports its value; closing the menu otherwise changes nothing.
Menu {
    id: menu

    // Maps of "text", "value" and "marked".
    property var entries: []

    signal chosen(string value)

    y: parent ? parent.height : 0

    Instantiator {
        model: menu.entries
        delegate: MenuItem {
            id: entry
            required property var modelData
            readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
            objectName: "menuEntry-" + modelData.value
            text: modelData.text
            Accessible.onPressAction: triggered()
            onTriggered: menu.chosen(modelData.value)
            contentItem: RowLayout {
                spacing: 12
                MaterialIcon {
                    name: entry.modelData.marked ? "radio_button_checked" : "radio_button_unchecked"
                    size: 20
                    color: entry.modelData.marked ? entry.theme.primary : entry.theme.onSurface
                    opacity: entry.modelData.marked ? 1 : 0.6
                }
                Label {
                    Layout.fillWidth: true
                    text: entry.modelData.text
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.bold: entry.modelData.marked
                }
            }
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        // The instantiator owns its items: the menu only lets go of them.
        onObjectRemoved: (index, object) => {
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i) === object) {
                    menu.takeItem(i)
                    return
                }
            }
        }
    }
}
