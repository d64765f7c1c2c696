import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// An action button of the checkout with an icon before its text: filled in a colour of its own,
// or outlined.
Button {
    id: button

    property string iconName
    property color fillColour: "transparent"
    property color textColour: theme.onSurface
    property bool outlined: false
    // Nothing can be booked now (a move holds the table): drawn as off, yet a tap says why.
    property bool held: false

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    // Screen readers and outside tests see the state the eye sees.
    Accessible.description: !enabled ? "deaktiviert" : (held ? "wartet" : "")
    Accessible.onPressAction: clicked()

    implicitHeight: 52
    opacity: enabled && !held ? 1 : 0.45
    flat: outlined

    background: Rectangle {
        radius: 10
        color: button.outlined ? "transparent" : button.fillColour
        border.width: button.outlined ? 1 : 0
        border.color: button.theme.divider
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.textColour
            opacity: button.down ? 0.12 : (button.hovered ? 0.05 : 0)
        }
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.iconName
                size: 20
                color: button.textColour
            }
            Label {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font.pixelSize: 15
                font.bold: true
                color: button.textColour
            }
        }
    }
}
