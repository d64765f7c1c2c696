import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One entry of the side drawer: a leading icon and a text. A marked entry (the screen shown) is
// tinted and set in its accent colour and bold; `color` gives an entry a colour of its own.
ItemDelegate {
    id: entry

    property string iconName
    property bool marked: false
    // A colour of the entry's own for icon and text; transparent: grey icon, normal text.
    property color color: "transparent"
    // The marked entry's colours (the theme's primary unless the entry says otherwise).
    property color markedColor: Material.primary
    property color markedTint: Qt.rgba(markedColor.r, markedColor.g, markedColor.b, 0.10)
    property int iconSize: 24
    property int indent: 0
    property bool dense: false

    readonly property bool ownColour: entry.color.a > 0
    readonly property color foreground: marked ? markedColor : (ownColour ? entry.color : Material.foreground)
    readonly property color iconColour: marked ? markedColor : (ownColour ? entry.color : "grey")

    Layout.fillWidth: true
    leftPadding: 16 + indent
    rightPadding: 16
    topPadding: dense ? 4 : 8
    bottomPadding: dense ? 4 : 8
    highlighted: marked

    background: Rectangle {
        color: entry.marked ? entry.markedTint
                            : (entry.pressed ? Qt.rgba(0.5, 0.5, 0.5, 0.16) : "transparent")
    }

    contentItem: RowLayout {
        spacing: 16 + (24 - entry.iconSize)

        MaterialIcon {
            name: entry.iconName
            size: entry.iconSize
            color: entry.iconColour
            Layout.preferredWidth: entry.iconSize
        }
        Label {
            textFormat: Text.PlainText
            text: entry.text
            color: entry.foreground
            font.pixelSize: entry.dense ? 14 : 15
            font.bold: entry.marked
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        MaterialIcon {
            id: trailing
            objectName: "trailingIcon"
            visible: name !== ""
            name: ""
            size: 20
            color: "grey"
        }
    }

    property alias trailingIconName: trailing.name
}
