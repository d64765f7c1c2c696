import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The small busy indicator inside a button, made only while busy: the entry screens seldom show
// it, and made ahead it was a share of their first frame.
Loader {
    property bool busy: false
    property color color

    active: busy
    sourceComponent: BusyIndicator {
        running: true
        width: 20; height: 20
        padding: 0
        Material.accent: color
    }
}
