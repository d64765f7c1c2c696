import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The small busy indicator inside a button, made only while busy: the entry screens seldom show
// it, and made ahead it was a share of their first frame.
Loader {
    property bool busy: false
    property color color
    property real size: 20

    active: busy
    sourceComponent: BusyIndicator {
        running: true
        width: size; height: size
        padding: 0
        Material.accent: color
    }
}
