import QtQuick
import QtQuick.Controls

// The occupied/active count of a section ("2/8"): green while nobody sits there, orange otherwise.
Rectangle {
    id: badge

    property string text
    property bool busy: false

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: busy ? "#FF9800" : "#4CAF50"

    Label {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 12
        font.bold: true
    }
}
