pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// The section strip of the narrow layout (60 px, scrolls sideways): one rounded label per visible
// section with its occupied/active badge; the selected one filled in the primary colour.
ListView {
    id: strip

    required property TableMapScreenState map
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    orientation: ListView.Horizontal
    implicitHeight: 60
    spacing: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    leftMargin: 12
    rightMargin: 12
    model: map.sectionRows

    delegate: AbstractButton {
        id: chip
        required property var modelData
        readonly property bool selected: modelData.id === strip.map.selectedSectionId
        objectName: "stripSection-" + modelData.id
        y: (strip.height - height) / 2
        height: 44
        implicitWidth: row.implicitWidth + 28
        text: modelData.name
        Accessible.role: Accessible.Button
        Accessible.description: modelData.badge + (selected ? ", ausgewählt" : "")
        Accessible.onPressAction: clicked()
        onClicked: strip.map.selectSection(modelData.id)
        background: Rectangle {
            radius: 22
            color: chip.selected ? strip.theme.primary
                                 : Qt.rgba(strip.theme.primary.r, strip.theme.primary.g, strip.theme.primary.b, 0.08)
        }
        contentItem: Item {
            Row {
                id: row
                anchors.centerIn: parent
                spacing: 8
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.modelData.name
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: chip.selected
                    color: chip.selected ? strip.theme.onPrimary : strip.theme.onSurface
                }
                SectionBadge {
                    objectName: "sectionBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.modelData.badge
                    busy: chip.modelData.busy
                }
            }
        }
    }
}
