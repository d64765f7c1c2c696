import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// An icon-only tool button; its tooltip is also its name for screen readers.
ToolButton {
    id: button

    property string iconName
    property color iconColour
    property string tip
    property int iconSize: 24

    Accessible.name: tip
    PageActions.marked: true
    Accessible.description: enabled ? "" : "deaktiviert"
    Accessible.onPressAction: clicked()
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: 500
    contentItem: MaterialIcon {
        name: button.iconName
        size: button.iconSize
        color: button.iconColour
        opacity: button.enabled ? 1 : 0.38
    }
}
