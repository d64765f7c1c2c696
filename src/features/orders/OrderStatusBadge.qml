import QtQuick
import QtQuick.Controls

// The status of an order: a small label on a pale background of its colour.
Rectangle {
    id: badge

    property string text
    property string tone

    OrderColors { id: colours }

    readonly property color colour: colours.forStatus(tone)
    implicitWidth: label.implicitWidth + 16
    implicitHeight: 24
    radius: 6
    color: colours.tint(colour, 0.15)

    Label {
        id: label
        objectName: "statusBadge"
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.bold: true
        color: badge.colour
    }
}
