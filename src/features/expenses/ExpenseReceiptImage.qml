import QtQuick
import QtQuick.Shapes

// The receipt photo on a dark ground with rounded corners: the corners are covered in the colour behind it.
Item {
    id: frame

    property alias source: photo.source
    property alias status: photo.status
    property color behind: "#121212"
    property real radius: 12

    implicitHeight: 240

    Rectangle {
        anchors.fill: parent
        color: "#2A2A2A"
    }

    // The whole receipt, not a crop: every line of it may matter.
    Image {
        id: photo
        objectName: "receiptImage"
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        // Large photos are decoded at the size shown.
        sourceSize.width: Math.max(1, Math.ceil(frame.width))
    }

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillColor: frame.behind
            startX: 0; startY: 0
            PathLine { x: frame.radius; y: 0 }
            PathArc { x: 0; y: frame.radius; radiusX: frame.radius; radiusY: frame.radius; direction: PathArc.Counterclockwise }
            PathLine { x: 0; y: 0 }
        }
        ShapePath {
            strokeWidth: -1
            fillColor: frame.behind
            startX: frame.width; startY: 0
            PathLine { x: frame.width; y: frame.radius }
            PathArc { x: frame.width - frame.radius; y: 0; radiusX: frame.radius; radiusY: frame.radius; direction: PathArc.Counterclockwise }
            PathLine { x: frame.width; y: 0 }
        }
        ShapePath {
            strokeWidth: -1
            fillColor: frame.behind
            startX: frame.width; startY: frame.height
            PathLine { x: frame.width - frame.radius; y: frame.height }
            PathArc { x: frame.width; y: frame.height - frame.radius; radiusX: frame.radius; radiusY: frame.radius; direction: PathArc.Counterclockwise }
            PathLine { x: frame.width; y: frame.height }
        }
        ShapePath {
            strokeWidth: -1
            fillColor: frame.behind
            startX: 0; startY: frame.height
            PathLine { x: 0; y: frame.height - frame.radius }
            PathArc { x: frame.radius; y: frame.height; radiusX: frame.radius; radiusY: frame.radius; direction: PathArc.Counterclockwise }
            PathLine { x: 0; y: frame.height }
        }
    }
}
