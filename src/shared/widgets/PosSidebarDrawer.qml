pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The slide-in navigation of the kiosk screens: who is working, the time clock, the back office,
// the kitchen monitor, the special bookings, administration and settings, switching user or
// branch and signing out; the app's version at its foot. Every entry closes the drawer first.
Drawer {
    id: drawer

    // The hosting screen's page (navigation goes through it) and its branch id as the route gave it.
    property RoutePage page
    property string branchId
    // The table map's own drawer: without "Sonderbuchungen" and without a marked entry.
    property bool mapVariant: false
    readonly property PosSidebarDrawerScreenState drawerState: sidebar
    property bool specialBookingsOpen: false

    readonly property bool darkMode: Material.theme === Material.Dark
    readonly property color blue: "#2196F3"
    readonly property color darkBlue: "#1565C0"

    width: Math.min(304, parent ? parent.width * 0.85 : 304)
    height: parent ? parent.height : 0
    edge: Qt.LeftEdge
    padding: 0
    onAboutToShow: sidebar.refresh()

    PosSidebarDrawerScreenState {
        id: sidebar
        page: drawer.page
        branchId: drawer.branchId
        mapVariant: drawer.mapVariant
    }

    // Closes the drawer, then runs the entry.
    function run(action) {
        drawer.close()
        action()
    }

    contentItem: ColumnLayout {
        spacing: 0

        Pane {
            objectName: "drawerHeader"
            padding: 24
            Layout.fillWidth: true
            background: Rectangle {
                color: drawer.darkMode ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04)
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Qt.rgba(0.5, 0.5, 0.5, 0.3)
                }
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 8

                BusyIndicator {
                    visible: sidebar.staffLoading
                    running: visible
                    Layout.alignment: Qt.AlignLeft
                }
                ErrorOutlineIcon {
                    objectName: "staffError"
                    visible: sidebar.staffFailed
                }
                AppLogo {
                    visible: !sidebar.staffLoading && !sidebar.staffFailed
                    sourceSize.width: 120
                    sourceSize.height: 120
                    Layout.preferredWidth: 60
                    Layout.preferredHeight: 60
                    fillMode: Image.PreserveAspectFit
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "staffName"
                    visible: !sidebar.staffLoading && !sidebar.staffFailed
                    text: sidebar.staffName
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "staffEmail"
                    visible: !sidebar.staffLoading && !sidebar.staffFailed && text !== ""
                    text: sidebar.staffEmail
                    font.pixelSize: 12
                    color: "grey"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
            }
        }

        ScrollView {
            id: scroller
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth

            ColumnLayout {
                width: scroller.availableWidth
                spacing: 0

                Item { Layout.preferredHeight: 8 }

                DrawerEntry {
                    objectName: "entryTimeClock"
                    text: sidebar.clockText
                    iconName: sidebar.clockedIn ? "timer" : "schedule"
                    color: sidebar.clockedIn ? "#4CAF50" : "transparent"
                    onClicked: drawer.run(() => sidebar.tapTimeClock())
                }
                DrawerEntry {
                    text: "Rechnungen"
                    iconName: "receipt_long"
                    marked: sidebar.currentPath !== "" && sidebar.isMarked("/orders")
                    onClicked: drawer.run(() => sidebar.openOrders())
                }
                DrawerEntry {
                    text: "Küchen-Monitor"
                    iconName: "restaurant"
                    color: "#FF9800"
                    onClicked: drawer.run(() => sidebar.openKitchenMonitor())
                }
                MenuSeparator { Layout.fillWidth: true }
                DrawerEntry {
                    text: "Ausgaben erfassen"
                    iconName: "receipt_long"
                    color: drawer.blue
                    markedColor: drawer.darkBlue
                    markedTint: Qt.rgba(0x21 / 255, 0x96 / 255, 0xF3 / 255, 0.10)
                    marked: sidebar.currentPath !== "" && sidebar.isMarked("/expenses")
                    onClicked: drawer.run(() => sidebar.openExpenses())
                }
                DrawerEntry {
                    objectName: "entrySpecialBookings"
                    visible: !drawer.mapVariant
                    text: "Sonderbuchungen"
                    iconName: "category"
                    trailingIconName: drawer.specialBookingsOpen ? "expand_less" : "expand_more"
                    onClicked: drawer.specialBookingsOpen = !drawer.specialBookingsOpen
                }
                Repeater {
                    model: drawer.specialBookingsOpen && !drawer.mapVariant ? sidebar.specialBookings : []

                    delegate: DrawerEntry {
                        required property var modelData

                        text: modelData.text
                        iconName: drawer.specialBookingIcons[modelData.kind] || "bookmark"
                        iconSize: 20
                        indent: 24
                        dense: true
                        onClicked: drawer.run(() => sidebar.openSpecialBooking(modelData.kind))
                    }
                }
                DrawerEntry {
                    text: "Zwischenabschluss"
                    iconName: "assignment"
                    marked: sidebar.currentPath !== "" && sidebar.isMarked("/shift-closure")
                    onClicked: drawer.run(() => sidebar.openShiftClosure())
                }
                DrawerEntry {
                    text: "Tagesabschluss"
                    iconName: "point_of_sale"
                    marked: sidebar.currentPath !== "" && sidebar.isMarked("/closing")
                    onClicked: drawer.run(() => sidebar.openClosing())
                }
                MenuSeparator { Layout.fillWidth: true }
                DrawerEntry {
                    text: "Administration"
                    iconName: "admin_panel_settings"
                    onClicked: drawer.run(() => sidebar.tapAdministration())
                }
                DrawerEntry {
                    text: "Einstellungen"
                    iconName: "settings"
                    marked: sidebar.currentPath !== "" && sidebar.isMarked("/settings")
                    onClicked: drawer.run(() => sidebar.openSettings())
                }
                MenuSeparator { Layout.fillWidth: true }
                DrawerEntry {
                    text: "Benutzer wechseln"
                    iconName: "group"
                    onClicked: drawer.run(() => sidebar.tapSwitchUser())
                }
                DrawerEntry {
                    text: "Standort wechseln"
                    iconName: "storefront"
                    onClicked: drawer.run(() => sidebar.tapSwitchBranch())
                }
                MenuSeparator { Layout.fillWidth: true }
                DrawerEntry {
                    text: "Abmelden"
                    iconName: "logout"
                    color: "#F44336"
                    onClicked: drawer.run(() => sidebar.tapLogout())
                }

                Item { Layout.preferredHeight: 8 }
            }
        }

        Label {
            textFormat: Text.PlainText
            objectName: "versionFooter"
            text: sidebar.versionText
            visible: text !== ""
            font.pixelSize: 12
            color: "grey"
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
            Layout.bottomMargin: 16
        }
    }

    readonly property var specialBookingIcons: ({
        "eigenverbrauch": "local_cafe",
        "personal": "badge",
        "bruch": "broken_image",
        "probe": "wine_bar",
        "geschenk": "card_giftcard",
        "deposit-return": "recycling"
    })
}
