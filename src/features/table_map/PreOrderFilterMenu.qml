import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// A filter menu of the pre-order list below its button: one entry per choice (at most eight), the
// one in force marked. Choosing an entry reports its value; closing the menu otherwise changes
// nothing. The menu is as wide as its widest entry: Material's fixed width cut "Bald fallig
// (1 Std.)" at the window's edge. The entries are declared, not instantiated from the model:
// Qt 6.4's Instantiator warns on every delegate that reads its model data through a required
// property.
Menu {
    id: menu

    // Maps of "text", "value" and "marked".
    property var entries: []

    signal chosen(string value)

    y: parent ? parent.height : 0
    width: {
        let widest = implicitWidth;
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i);
            if (entry && entry.visible)
                widest = Math.max(widest, entry.implicitWidth + leftPadding + rightPadding);
        }
        return Math.ceil(widest);
    }

    PreOrderMenuEntry { entry: menu.entries[0]; onChosen: value => menu.chosen(value) }
    PreOrderMenuEntry { entry: menu.entries[1]; onChosen: value => menu.chosen(value) }
    PreOrderMenuEntry { entry: menu.entries[2]; onChosen: value => menu.chosen(value) }
    PreOrderMenuEntry { entry: menu.entries[3]; onChosen: value => menu.chosen(value) }
    PreOrderMenuEntry { entry: menu.entries[4]; onChosen: value => menu.chosen(value) }
    PreOrderMenuEntry { entry: menu.entries[5]; onChosen: value => menu.chosen(value) }
    PreOrderMenuEntry { entry: menu.entries[6]; onChosen: value => menu.chosen(value) }
    PreOrderMenuEntry { entry: menu.entries[7]; onChosen: value => menu.chosen(value) }
}
