import QtQuick
import QtQuick.Controls

// A page with a body and a background colour (the entry pages' frame).
Page {
    property color backgroundColor: "transparent"
    clip: true
    background: Rectangle { color: parent ? parent.backgroundColor : "transparent" }
}
