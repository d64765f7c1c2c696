import QtQuick
import Kelvarion.Pos

// The icon text of a category or meta category before its name: an icon name of the app's icon
// font ("local_bar") as that icon, anything else (an emoji) as it is written.
Item {
    id: icon

    property string text
    property real size: 18
    property color color: "black"
    readonly property bool isIconName: /^[a-z0-9_]+$/.test(text)

    visible: text.length > 0
    implicitWidth: text.length > 0 ? (isIconName ? size : emoji.implicitWidth) : 0
    implicitHeight: size

    MaterialIcon {
        anchors.centerIn: parent
        visible: icon.isIconName
        name: icon.isIconName ? icon.text : ""
        size: icon.size
        color: icon.color
    }
    Text {
        id: emoji
        anchors.centerIn: parent
        visible: !icon.isIconName
        textFormat: Text.PlainText
        text: icon.isIconName ? "" : icon.text
        font.pixelSize: icon.size
        color: icon.color
    }
}
