// No `pragma ComponentBehavior: Bound` here: a Loader of Qt 6.4 makes its component in a context
// of its own, which a bound component refuses, and this view makes parts of itself by Loader.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The table map of a branch ("/map/:branchId"): the header with the staff avatar, view modes and
// occupied count; the tabs and sections of the branch as sidebar, chips or strips by width; the
// seat tiles of the chosen section, each leading to its order entry; the error view when the map
// data cannot be loaded; the hand-over of a kiosk branch to kiosk order entry; the start page of
// a branch with only special bookings. The side drawer opens from the avatar (or the menu button
// while the map has no data).
Page {
    id: screen
    objectName: "TableMapScreen"

    property RoutePage page
    readonly property string branchId: page ? String(page.arguments.branchId) : ""
    readonly property bool dark: Material.theme === Material.Dark
    readonly property themePalette theme: AppTheme.themeFor(dark)

    background: Rectangle {
        color: screen.dark ? "#121212" : "white"
    }

    // The map's own header once it has data; the plain bar with the drawer button before.
    header: Item {
        implicitHeight: mapState.view === "map" ? mapHeader.implicitHeight
                      : mapState.view === "specialOnly" ? 0 : plainBar.implicitHeight

        MapHeader {
            id: mapHeader
            width: parent.width
            map: mapState
            visible: mapState.view === "map"
            screenWidth: screen.width
            onAvatarClicked: drawer.open()
        }
        KioskTopBar {
            id: plainBar
            width: parent.width
            visible: mapState.view !== "map" && mapState.view !== "specialOnly"
            onMenuClicked: drawer.open()
        }
    }

    TableMapScreenState {
        id: mapState
        page: screen.page
        branchId: screen.branchId
        // The root view keeps this view for the next visit: what the view holds itself starts
        // over as in a view made anew.
        onReopened: screen.startOver()
    }

    // Popups closed, lists and plans scrolled back to their start (the customer list clears its
    // search itself whenever it is hidden; the pre-order search lives in the state).
    function startOver() {
        if (drawer.item)
            drawer.item.close()
        if (startDrawer.item)
            startDrawer.item.close()
        KeptViewParts.startOver(screen)
    }

    PlatformLoadingIndicator {
        anchors.centerIn: parent
        visible: mapState.view === "loading" || mapState.view === "sectionLoading"
        running: visible
    }

    AppErrorWidget {
        objectName: "mapError"
        anchors.fill: parent
        visible: mapState.view === "error"
        info: mapState.errorInfo
        contextLabel: "Tischplan laden"
        actionLabel: "Server wechseln"
        onRetry: mapState.retry()
        onAction: mapState.changeServer()
    }

    ColumnLayout {
        objectName: "kioskHandOver"
        anchors.centerIn: parent
        visible: mapState.view === "kiosk"
        spacing: 16

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: parent.visible
        }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: "Kiosk-Modus wird geladen..."
            font.pixelSize: 16
        }
    }

    // The start page of a branch with only special bookings. It stays while the branch does, so
    // rebuilds on new map data or the minute tick keep its drawer open.
    SpecialBookingsStart {
        objectName: "specialOnly"
        anchors.fill: parent
        visible: mapState.view === "specialOnly"
        map: mapState
        screenWidth: screen.width
        onAvatarClicked: startDrawer.open()
    }

    Label {
        textFormat: Text.PlainText
        objectName: "noSections"
        anchors.centerIn: parent
        visible: mapState.view === "noSections"
        text: "Keine Sektionen gefunden"
        font.pixelSize: 16
    }

    // The map: by the width below the header and the view mode, the sidebar, the plan chips or
    // the narrow strips beside or above the current section, or the open-tables list.
    Item {
        id: content
        objectName: "mapContent"
        anchors.fill: parent
        visible: mapState.view === "map"
        readonly property string layout: mapState.bodyLayout(width, mapState.viewMode)

        RowLayout {
            objectName: "sidebarLayout"
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            visible: content.layout === "sidebar"

            MapSidebar {
                objectName: "mapSidebar"
                map: mapState
                Layout.preferredWidth: 250
                Layout.fillHeight: true
            }
            MapPanel {
                Layout.fillWidth: true
                Layout.fillHeight: true
                SectionArea {
                    anchors.fill: parent
                    map: mapState
                    visible: content.layout === "sidebar"
                    inUse: content.layout === "sidebar"
                }
            }
        }

        ColumnLayout {
            objectName: "planLayout"
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            visible: content.layout === "plan"

            MapTabChips {
                objectName: "tabChips"
                map: mapState
                Layout.fillWidth: true
                visible: mapState.tabs.length > 0
            }
            MapPanel {
                Layout.fillWidth: true
                Layout.fillHeight: true
                SectionArea {
                    anchors.fill: parent
                    map: mapState
                    visible: content.layout === "plan"
                    inUse: content.layout === "plan"
                }
            }
        }

        ColumnLayout {
            objectName: "stripLayout"
            anchors.fill: parent
            spacing: 0
            visible: content.layout === "strips"

            MapTabStrip {
                objectName: "tabStrip"
                map: mapState
                Layout.fillWidth: true
                Layout.preferredHeight: 50
                visible: mapState.tabs.length > 0
            }
            MapSectionStrip {
                objectName: "sectionStrip"
                map: mapState
                Layout.fillWidth: true
                Layout.preferredHeight: 60
            }
            SectionArea {
                Layout.fillWidth: true
                Layout.fillHeight: true
                map: mapState
                visible: content.layout === "strips"
                inUse: content.layout === "strips"
            }
        }

        MapPanel {
            objectName: "openTables"
            anchors.fill: parent
            anchors.margins: 12
            visible: content.layout === "open"
            OpenTablesList {
                anchors.fill: parent
                map: mapState
            }
        }
    }

    // The map's own drawer. It opens from the left edge too, so it is made in the frames after
    // the map's first one rather than on its first tap.
    LazyPopup {
        id: drawer
        wanted: mapState.view !== "specialOnly"
        sourceComponent: PosSidebarDrawer {
            id: mapDrawer
            objectName: "mapDrawer"
            page: screen.page
            branchId: screen.branchId
            mapVariant: true
            interactive: mapState.view !== "specialOnly"
            // The minute tick while clocked in takes the working time anew.
            Connections {
                target: mapState
                function onWorkingTimeTick() { mapDrawer.drawerState.refresh() }
            }
        }
    }

    // The start page's drawer is the app's side drawer, with its special bookings; made only for
    // a branch with the start page.
    LazyPopup {
        id: startDrawer
        wanted: mapState.view === "specialOnly"
        sourceComponent: PosSidebarDrawer {
            id: startPageDrawer
            objectName: "startDrawer"
            page: screen.page
            branchId: screen.branchId
            interactive: mapState.view === "specialOnly"
            Connections {
                target: mapState
                function onWorkingTimeTick() { startPageDrawer.drawerState.refresh() }
            }
        }
    }
}
