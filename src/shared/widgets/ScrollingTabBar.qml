import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// A tab bar for a dialog whose tabs keep their own width: tabs that do not fit scroll inside the
// bar (a swipe along it, or a tab tapped at its edge and so brought into view), and an edge past
// which more tabs lie fades out under a small arrow. The cue takes no taps: a tab half under it is
// chosen as any other. The bar has no fill of its own; `fadeColor` is the colour it lies on.
TabBar {
    id: bar

    property color fadeColor: Material.backgroundColor
    property color arrowColor: Material.foreground
    // The style's strip of tabs: a horizontal list that flicks when its tabs are wider than it.
    readonly property bool moreBefore: contentItem.contentWidth > contentItem.width + 1 && !contentItem.atXBeginning
    readonly property bool moreAfter: contentItem.contentWidth > contentItem.width + 1 && !contentItem.atXEnd

    clip: true

    component EdgeCue: Rectangle {
        id: cue

        property bool atEnd: false

        objectName: atEnd ? "moreTabsAfter" : "moreTabsBefore"
        width: 40
        height: parent.height
        x: atEnd ? parent.width - width : 0
        // Opaque at the edge, clear towards the tabs.
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(bar.fadeColor.r, bar.fadeColor.g, bar.fadeColor.b, cue.atEnd ? 0 : 1) }
            GradientStop { position: cue.atEnd ? 0.6 : 0.4; color: bar.fadeColor }
            GradientStop { position: 1; color: Qt.rgba(bar.fadeColor.r, bar.fadeColor.g, bar.fadeColor.b, cue.atEnd ? 1 : 0) }
        }
        MaterialIcon {
            x: cue.atEnd ? cue.width - width : 0
            anchors.verticalCenter: parent.verticalCenter
            name: cue.atEnd ? "chevron_right" : "chevron_left"
            size: 22
            color: bar.arrowColor
            opacity: 0.75
        }
    }

    // Drawn over the tabs (a background of z 0 or less would lie under them); it holds only the
    // cues and takes no input.
    background: Item {
        z: 3
        EdgeCue { visible: bar.moreBefore }
        EdgeCue { visible: bar.moreAfter; atEnd: true }
    }
}
