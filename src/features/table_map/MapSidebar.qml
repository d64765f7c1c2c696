pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The sidebar of the wide grid layout: "Bereiche" with one row per tab (only when there are
// tabs), then "Sektionen" with the visible sections and their occupied/active badges.
Rectangle {
    id: sidebar

    required property TableMapScreenState map
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    function tabIcon(kind) {
        return kind === "preOrders" ? "event" : kind === "customers" ? "person"
             : kind === "specialBookings" ? "star" : "meeting_room"
    }
    function sectionIcon(kind) {
        return kind === "preOrders" ? "event" : kind === "customers" ? "person"
             : kind === "specialBookings" ? "star" : "table_restaurant"
    }

    color: theme.surface
    radius: 12
    border.width: 1
    border.color: theme.divider

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6

        Label {
            objectName: "tabsHeading"
            visible: sidebar.map.tabs.length > 0
            text: "Bereiche"
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            opacity: 0.7
        }
        Repeater {
            model: sidebar.map.tabs
            delegate: ItemDelegate {
                id: tabRow
                required property var modelData
                readonly property bool selected: modelData.id === sidebar.map.selectedRoomGroupId
                objectName: "tab-" + modelData.id
                Layout.fillWidth: true
                implicitHeight: 44
                // Shown through the plain label below, never as the control's own label.
                text: modelData.name
                Accessible.description: selected ? "Ausgewählt" : ""
                Accessible.onPressAction: clicked()
                onClicked: sidebar.map.selectTab(modelData.id)
                background: Rectangle {
                    radius: 8
                    color: tabRow.selected ? Qt.rgba(sidebar.theme.primary.r, sidebar.theme.primary.g, sidebar.theme.primary.b, 0.12) : "transparent"
                    border.width: tabRow.selected ? 2 : 1
                    border.color: tabRow.selected ? sidebar.theme.primary : sidebar.theme.divider
                }
                contentItem: RowLayout {
                    spacing: 8
                    MaterialIcon {
                        name: sidebar.tabIcon(tabRow.modelData.kind)
                        size: 20
                        color: tabRow.selected ? sidebar.theme.primary : sidebar.theme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        text: tabRow.modelData.name
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        font.bold: tabRow.selected
                        color: tabRow.selected ? sidebar.theme.primary : sidebar.theme.onSurface
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Label {
            Layout.topMargin: sidebar.map.tabs.length > 0 ? 10 : 0
            text: "Sektionen"
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            opacity: 0.7
        }
        ListView {
            objectName: "sectionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: sidebar.map.sectionRows
            delegate: ItemDelegate {
                id: sectionRow
                required property var modelData
                readonly property bool selected: modelData.id === sidebar.map.selectedSectionId
                objectName: "section-" + modelData.id
                width: ListView.view.width
                implicitHeight: 48
                text: modelData.name
                Accessible.description: modelData.badge + (selected ? ", ausgewählt" : "")
                Accessible.onPressAction: clicked()
                onClicked: sidebar.map.selectSection(modelData.id)
                background: Rectangle {
                    radius: 8
                    color: sectionRow.selected ? Qt.rgba(sidebar.theme.primary.r, sidebar.theme.primary.g, sidebar.theme.primary.b, 0.12) : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 8
                    MaterialIcon {
                        name: sidebar.sectionIcon(sectionRow.modelData.kind)
                        size: 20
                        color: sectionRow.selected ? sidebar.theme.primary : sidebar.theme.onSurface
                        opacity: sectionRow.selected ? 1 : 0.7
                    }
                    Label {
                        Layout.fillWidth: true
                        text: sectionRow.modelData.name
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        font.bold: sectionRow.selected
                        color: sectionRow.selected ? sidebar.theme.primary : sidebar.theme.onSurface
                        elide: Text.ElideRight
                    }
                    SectionBadge {
                        objectName: "sectionBadge"
                        text: sectionRow.modelData.badge
                        busy: sectionRow.modelData.busy
                    }
                }
            }
        }
    }
}
