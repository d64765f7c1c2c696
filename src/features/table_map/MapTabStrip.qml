pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// The tab strip of the narrow layout (50 px, scrolls sideways): one outlined label per tab, the
// selected one in the primary colour.
ListView {
    id: strip

    required property TableMapScreenState map
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    orientation: ListView.Horizontal
    implicitHeight: 50
    spacing: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    leftMargin: 12
    rightMargin: 12
    model: map.tabs

    delegate: AbstractButton {
        id: tab
        required property var modelData
        readonly property bool selected: modelData.id === strip.map.selectedRoomGroupId
        objectName: "stripTab-" + modelData.id
        y: (strip.height - height) / 2
        height: 38
        implicitWidth: label.implicitWidth + 28
        text: modelData.name
        Accessible.role: Accessible.Button
        Accessible.description: selected ? "Ausgewählt" : ""
        Accessible.onPressAction: clicked()
        onClicked: strip.map.selectStripTab(modelData.id)
        background: Rectangle {
            radius: 19
            color: tab.selected ? Qt.rgba(strip.theme.primary.r, strip.theme.primary.g, strip.theme.primary.b, 0.12) : "transparent"
            border.width: tab.selected ? 2 : 1
            border.color: tab.selected ? strip.theme.primary : strip.theme.divider
        }
        contentItem: Label {
            id: label
            text: tab.modelData.name
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.bold: tab.selected
            color: tab.selected ? strip.theme.primary : strip.theme.onSurface
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
