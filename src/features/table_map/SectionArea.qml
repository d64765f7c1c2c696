pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The content of the current section: in the grid view a header row with the section's icon and
// name (and the filter or new-customer buttons of the virtual sections), then the seat tiles,
// the list of a virtual section, or on a wide area in the plan view the floor plan. Columns,
// spacing and text sizes follow this area's own width.
ColumnLayout {
    id: area

    required property TableMapScreenState map
    // This area belongs to the layout in use: its grid keeps its tiles while the map is only
    // hidden for a moment (a spinner frame while the section is chosen, a kept view's absence).
    property bool inUse: true
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property var grid: map.gridLayout(width)
    readonly property string kind: map.currentSectionKind
    readonly property bool empty: map.tiles.count === 0
    readonly property string iconName: kind === "preOrders" ? "event" : kind === "customers" ? "person"
                                       : kind === "specialBookings" ? "star" : "table_restaurant"

    spacing: 0

    RowLayout {
        objectName: "sectionHeader"
        Layout.fillWidth: true
        Layout.margins: 12
        spacing: 8
        visible: area.map.viewMode === "grid"

        MaterialIcon {
            name: area.iconName
            size: 22
            color: area.theme.primary
        }
        Label {
            objectName: "sectionTitle"
            Layout.fillWidth: true
            text: area.map.currentSectionName
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            elide: Text.ElideRight
        }
        MapIconButton {
            objectName: "preOrderStatusFilter"
            visible: area.kind === "preOrders"
            iconName: area.map.preOrderStatusFiltered ? "filter_alt" : "filter_list"
            toolTip: "Status-Filter"
            onClicked: statusMenu.open()
            PreOrderFilterMenu {
                id: statusMenu
                objectName: "preOrderStatusMenu"
                entries: area.map.preOrders.statusMenu
                onChosen: value => area.map.choosePreOrderStatusFilter(value)
            }
        }
        MapIconButton {
            objectName: "preOrderTimeFilter"
            visible: area.kind === "preOrders"
            iconName: area.map.preOrderTimeFiltered ? "event_available" : "schedule"
            toolTip: "Zeit-Filter"
            onClicked: timeMenu.open()
            PreOrderFilterMenu {
                id: timeMenu
                objectName: "preOrderTimeMenu"
                entries: area.map.preOrders.timeMenu
                onChosen: value => area.map.choosePreOrderFilter(value)
            }
        }
        MapIconButton {
            objectName: "newCustomer"
            visible: area.kind === "customers"
            iconName: "person_add"
            toolTip: "Neuer Kunde"
            onClicked: area.map.showCreateCustomerDialog()
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        visible: area.map.viewMode === "grid"
        color: area.theme.divider
    }

    Item {
        id: body
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true

        readonly property bool floorPlan: !area.empty && area.kind === "regular" && area.map.showsFloorPlan(width, area.map.viewMode, area.map.hasFloorPlan)

        Label {
            objectName: "emptySection"
            anchors.centerIn: parent
            visible: area.empty
            text: "Keine Einträge in dieser Sektion"
            textFormat: Text.PlainText
            font.pixelSize: 16
            opacity: 0.7
        }

        SpecialBookingsList {
            objectName: "specialBookingsList"
            anchors.fill: parent
            visible: !area.empty && area.kind === "specialBookings"
            map: area.map
        }

        CustomerList {
            objectName: "customerList"
            anchors.fill: parent
            visible: !area.empty && area.kind === "customers"
            map: area.map
        }

        PreOrderList {
            objectName: "preOrderList"
            anchors.fill: parent
            visible: !area.empty && area.kind === "preOrders"
            map: area.map
        }

        FloorPlanView {
            objectName: "floorPlan"
            anchors.fill: parent
            visible: body.floorPlan
            map: area.map
        }

        GridView {
            id: tiles
            objectName: "seatGrid"
            visible: !area.empty && area.kind === "regular" && !body.floorPlan
            x: area.grid.spacing
            y: area.grid.spacing
            // A spacing in from the left; each cell is a tile and the spacing after it.
            width: body.width
            height: body.height - area.grid.spacing
            readonly property real tileWidth: (body.width - area.grid.spacing * (area.grid.columns + 1)) / area.grid.columns
            cellWidth: tileWidth + area.grid.spacing
            cellHeight: tileWidth * 3 / 4 + area.grid.spacing
            boundsBehavior: Flickable.StopAtBounds
            // Only the layout in use builds tiles.
            model: area.inUse ? area.map.tiles : null
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: cell
                required property string seatId
                required property string name
                required property bool occupied
                required property string statusText
                required property string durationText
                required property string initials
                required property string accessibleText
                required property string fillColour
                required property string borderColour
                required property string textColour
                required property string statusColour
                required property string accentColour
                required property string badgeFillColour
                required property string badgeBorderColour
                width: tiles.cellWidth
                height: tiles.cellHeight

                SeatTile {
                    width: tiles.tileWidth
                    height: tiles.tileWidth * 3 / 4
                    seatId: cell.seatId
                    name: cell.name
                    occupied: cell.occupied
                    statusText: cell.statusText
                    durationText: cell.durationText
                    initials: cell.initials
                    accessibleText: cell.accessibleText
                    fillColour: cell.fillColour
                    borderColour: cell.borderColour
                    textColour: cell.textColour
                    statusColour: cell.statusColour
                    accentColour: cell.accentColour
                    badgeFillColour: cell.badgeFillColour
                    badgeBorderColour: cell.badgeBorderColour
                    nameSize: area.grid.nameSize
                    statusSize: area.grid.statusSize
                    durationSize: area.grid.durationSize
                    onOpened: seat => area.map.openSeat(seat)
                    onLongPressed: seat => area.map.longPressSeat(seat)
                }
            }
        }
    }
}
