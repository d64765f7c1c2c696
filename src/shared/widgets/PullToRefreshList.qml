import QtQuick
import QtQuick.Controls

// A vertical list that can be pulled down to reload, also while it is short or empty: drag it
// down past the threshold and let go. The indicator at the top shows the pull and stays while
// `refreshing`.
Item {
    id: root

    property alias model: view.model
    property alias delegate: view.delegate
    property alias spacing: view.spacing
    property alias list: view
    property bool refreshing: false
    property real pullThreshold: 80
    readonly property real pullDistance: Math.max(0, -view.verticalOvershoot)

    signal refreshRequested()

    ListView {
        id: view
        objectName: root.objectName === "" ? "" : root.objectName + "View"
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: {
            if (root.pullDistance >= root.pullThreshold && !root.refreshing)
                root.refreshRequested()
        }
    }

    BusyIndicator {
        objectName: "pullIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.refreshing ? 8 : Math.min(root.pullDistance, root.pullThreshold) - height
        implicitWidth: 40
        implicitHeight: 40
        visible: root.refreshing || root.pullDistance > 0
        running: visible
        opacity: root.refreshing ? 1 : Math.min(1, root.pullDistance / root.pullThreshold)
    }
}
