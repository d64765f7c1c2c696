import QtQuick
import QtQuick.Layouts

// The actions of a dialog: side by side at its right end while they fit the width the dialog
// gives the row, else one under another, each as wide as the dialog, so that no button reaches
// past the dialog's edge. The buttons are laid out from the right: the first child (the main
// action) stands rightmost in a row and on top when stacked. A button takes the whole width
// when stacked with `Layout.fillWidth: row.stacked`. The row must get its width from the
// dialog (Layout.fillWidth in a dialog whose width does not follow its content).
GridLayout {
    id: row

    // The width the shown buttons take side by side.
    readonly property real sideBySideWidth: {
        let total = 0
        let count = 0
        for (let i = 0; i < row.children.length; ++i) {
            const child = row.children[i]
            if (!child.visible)
                continue
            total += child.implicitWidth
            ++count
        }
        return total + Math.max(0, count - 1) * row.columnSpacing
    }
    readonly property bool stacked: row.width > 0 && row.sideBySideWidth > row.width + 0.5

    // The row takes the width it is given: side by side, the buttons would make it at least
    // as wide as they are, and it would never stack.
    Layout.minimumWidth: 0
    columns: row.stacked ? 1 : Math.max(1, row.children.length)
    columnSpacing: 8
    rowSpacing: 4
    layoutDirection: Qt.RightToLeft
}
