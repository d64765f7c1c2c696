import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// An icon button of the monitor's header; its tooltip is also its name for screen readers.
ToolButton {
    id: button

    property string iconName
    property color iconColour
    property string tip

    implicitWidth: 52
    implicitHeight: 52
    Accessible.name: tip
    Accessible.onPressAction: clicked()
    ToolTip.visible: hovered
    ToolTip.text: tip
    ToolTip.delay: 500
    contentItem: MaterialIcon {
        name: button.iconName
        size: 28
        color: button.iconColour
    }
}
