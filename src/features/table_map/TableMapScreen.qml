pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The table map of a branch ("/map/:branchId"): the tabs and sections of the branch and the
// seats of the chosen section, each leading to its order entry; the error view when the map data
// cannot be loaded; the hand-over of a kiosk branch to kiosk order entry. The side drawer opens
// from the menu button of the top bar.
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

    header: KioskTopBar {
        onMenuClicked: drawer.open()
    }

    TableMapScreenState {
        id: map
        page: screen.page
        branchId: screen.branchId
        onWorkingTimeTick: drawer.drawerState.refresh()
    }

    PlatformLoadingIndicator {
        anchors.centerIn: parent
        visible: map.view === "loading" || map.view === "sectionLoading"
        running: visible
    }

    AppErrorWidget {
        objectName: "mapError"
        anchors.fill: parent
        visible: map.view === "error"
        info: map.errorInfo
        contextLabel: "Tischplan laden"
        actionLabel: "Server wechseln"
        onRetry: map.retry()
        onAction: map.changeServer()
    }

    ColumnLayout {
        objectName: "kioskHandOver"
        anchors.centerIn: parent
        visible: map.view === "kiosk"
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

    ColumnLayout {
        objectName: "specialOnly"
        anchors.centerIn: parent
        visible: map.view === "specialOnly"
        spacing: 8

        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: "Sonderbuchungen"
            font.pixelSize: 24
            font.bold: true
        }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: "Dieser Standort hat nur Sonderbuchungen."
            font.pixelSize: 16
            opacity: 0.7
        }
    }

    Label {
        textFormat: Text.PlainText
        objectName: "noSections"
        anchors.centerIn: parent
        visible: map.view === "noSections"
        text: "Keine Sektionen gefunden"
        font.pixelSize: 16
    }

    ColumnLayout {
        objectName: "mapContent"
        anchors.fill: parent
        anchors.margins: 16
        visible: map.view === "map"
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            Label {
                objectName: "branchName"
                Layout.fillWidth: true
                text: map.branchName
                textFormat: Text.PlainText
                font.pixelSize: 22
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                textFormat: Text.PlainText
                objectName: "occupiedCount"
                text: "Besetzt: " + map.occupiedCount + " von " + map.seats.length
                font.pixelSize: 15
                opacity: 0.8
            }
        }

        // The tabs: room groups, then pre-orders, customers and special bookings.
        Flow {
            objectName: "tabRow"
            Layout.fillWidth: true
            spacing: 8
            visible: map.tabs.length > 0

            Repeater {
                model: map.tabs
                delegate: MapChoiceButton {
                    required property var modelData
                    text: modelData.name
                    selected: modelData.id === map.selectedRoomGroupId
                    onClicked: map.selectTab(modelData.id)
                }
            }
        }

        Flow {
            objectName: "sectionRow"
            Layout.fillWidth: true
            spacing: 8

            Repeater {
                model: map.sections
                delegate: MapChoiceButton {
                    required property var modelData
                    text: modelData.name
                    selected: modelData.id === map.currentSectionId
                    onClicked: map.selectSection(modelData.id)
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: screen.theme.divider
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: availableWidth

            Flow {
                objectName: "seatList"
                width: parent.width
                spacing: 12

                Repeater {
                    model: map.seats
                    delegate: Button {
                        id: seatButton
                        required property var modelData
                        objectName: "seat-" + modelData.name
                        width: 168
                        height: 96
                        text: modelData.name
                        Accessible.description: modelData.occupied ? "Besetzt" : "Frei"
                        Accessible.onPressAction: clicked()
                        onClicked: map.openSeat(modelData.id)

                        background: Rectangle {
                            radius: 8
                            color: seatButton.modelData.occupied
                                   ? Qt.rgba(0.96, 0.26, 0.21, screen.dark ? 0.35 : 0.15)
                                   : Qt.rgba(0.30, 0.69, 0.31, screen.dark ? 0.30 : 0.12)
                            border.width: 1
                            border.color: seatButton.modelData.occupied ? "#F44336" : "#4CAF50"
                            opacity: seatButton.pressed ? 0.7 : 1
                        }
                        contentItem: ColumnLayout {
                            spacing: 4
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: seatButton.modelData.name
                                textFormat: Text.PlainText
                                font.pixelSize: 17
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "seatStatus"
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: seatButton.modelData.occupied ? "Besetzt" : "Frei"
                                font.pixelSize: 14
                                opacity: 0.8
                            }
                        }
                    }
                }
            }
        }
    }

    PosSidebarDrawer {
        id: drawer
        page: screen.page
        branchId: screen.branchId
    }
}
