import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// A button of the payment tab with an icon before its text: filled in its colour, or outlined.
// While its sale runs, a small progress indicator stands in place of the icon. Disabled, it is
// greyed out and does nothing.
Button {
    id: button

    property string iconName
    property color fillColour: "#4CAF50"
    property bool outlined: false
    property bool busy: false
    PageActions.marked: true
    property bool compact: false

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property color textColour: outlined ? theme.onSurface : "white"

    // Screen readers and outside tests see the state the eye sees.
    Accessible.description: enabled ? "" : "deaktiviert"
    Accessible.onPressAction: clicked()

    implicitHeight: compact ? 38 : 48
    opacity: enabled ? 1 : 0.45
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
            BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.busy
                running: visible
                width: 18
                height: 18
                padding: 0
                Material.accent: button.textColour
            }
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !button.busy && button.iconName.length > 0
                name: button.iconName
                size: 18
                color: button.textColour
            }
            Label {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font.pixelSize: button.compact ? 14 : 15
                font.bold: true
                color: button.textColour
            }
        }
    }
}
