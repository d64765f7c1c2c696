import QtQuick

// A popup (a side drawer, a sheet) made when it is first needed and kept afterwards, so the page
// that holds it shows its first frame without it. `open()` makes it at once when it is not there
// yet and opens it. A drawer that must exist to be swiped open from the edge sets `wanted`: it is
// then made in the spare time of the frames that follow.
Loader {
    id: lazy

    property bool wanted: false
    // Where the popup lives: it takes its size from its parent, which this loader fills.
    anchors.fill: parent
    asynchronous: true
    active: false

    onWantedChanged: if (wanted) active = true
    Component.onCompleted: if (wanted) active = true

    function open() {
        // Finishes a making under way at once: the tap opens the popup in this frame.
        asynchronous = false
        active = true
        item.open()
    }
}
