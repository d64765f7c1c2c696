import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// A button that acts on the whole cart: its icon above its label, in its colour while enabled and
// grey otherwise. In the narrow bar the label is small and also shows as a tooltip.
AbstractButton {
    id: button

    property string iconName
    property string label
    property color tint
    property bool compact: false
    property bool dimmed: false
    // A running action: a spinner in place of the icon.
    property bool busy: false
    property themePalette theme

    readonly property color disabledColor: theme && theme.dark ? "#5C5C5C" : "#BDBDBD"

    implicitHeight: compact ? 56 : 64
    PageActions.marked: true
    opacity: dimmed ? 0.5 : 1
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: {
        if (button.enabled)
            button.clicked()
    }
    ToolTip.visible: compact && hovered
    ToolTip.text: label

    background: Rectangle {
        radius: 10
        color: button.enabled ? (button.down ? Qt.darker(button.tint, 1.15) : button.tint) : button.disabledColor
    }
    contentItem: Column {
        spacing: 2
        topPadding: 6
        ButtonBusyIndicator {
            objectName: "actionBusy"
            visible: active
            anchors.horizontalCenter: parent.horizontalCenter
            busy: button.busy
            size: button.compact ? 22 : 24
            color: button.Material.accent
        }
        MaterialIcon {
            visible: !button.busy
            anchors.horizontalCenter: parent.horizontalCenter
            name: button.iconName
            size: button.compact ? 22 : 24
            color: button.enabled ? "white" : "#F5F5F5"
        }
        Label {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, button.width - 8)
            elide: Text.ElideRight
            text: button.label
            color: button.enabled ? "white" : "#F5F5F5"
            font.pixelSize: button.compact ? 11 : 14
            font.bold: !button.compact
        }
    }
}
