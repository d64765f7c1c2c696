pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// The tab chips of the wide plan layout: a wrapping row, one selectable chip per tab.
Flow {
    id: chips

    required property TableMapScreenState map

    spacing: 8

    Repeater {
        model: chips.map.tabs
        delegate: MapChoiceButton {
            required property var modelData
            objectName: "chip-" + modelData.id
            text: modelData.name
            selected: modelData.id === chips.map.selectedRoomGroupId
            onClicked: chips.map.selectChip(modelData.id)
        }
    }
}
