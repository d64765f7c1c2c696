import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The scrollable content of one tab: its cards in a centred column.
Flickable {
    id: page

    default property alias content: column.data

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        y: 24
        x: (page.width - width) / 2
        width: Math.min(page.width - 32, 760)
        spacing: 16
    }
}
