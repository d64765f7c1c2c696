pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The seat picker: title and close button, the search "Tisch suchen...", one tab per group (with
// the number of seats passing the search) from two groups on, the group's tiles, "Abbrechen".
// Below 600 pixels of window it takes 0.95 × 0.8 of the window with 4 columns, else 600 × 500
// with 6.
Pane {
    id: view

    required property SeatPickerDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    // Before the view is in a window, a common till screen stands in.
    readonly property real windowWidth: view.Window.width > 0 ? view.Window.width : 1280
    readonly property real windowHeight: view.Window.height > 0 ? view.Window.height : 800
    readonly property bool narrow: view.dialog.isNarrow(windowWidth)
    readonly property int columns: view.dialog.columnsFor(windowWidth)

    implicitWidth: narrow ? windowWidth * 0.95 : 600
    implicitHeight: narrow ? windowHeight * 0.8 : 500
    padding: narrow ? 12 : 20
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: view.theme.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "seatPickerTitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: view.dialog.title
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                color: view.theme.onSurface
            }
            ToolButton {
                objectName: "seatPickerClose"
                Accessible.name: "Schließen"
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.cancel()
                contentItem: MaterialIcon { name: "close"; size: 22; color: view.theme.onSurface }
            }
        }

        // The search with its icon and, while it holds text, a clear button at its end.
        Rectangle {
            objectName: "seatSearch"
            Layout.fillWidth: true
            implicitHeight: 48
            radius: 12
            color: view.theme.fieldFill
            border.width: searchInput.activeFocus ? 2 : 1
            border.color: searchInput.activeFocus ? view.theme.primary : view.theme.fieldBorder

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 4
                spacing: 8
                MaterialIcon {
                    name: "search"
                    size: 22
                    color: view.theme.onSurface
                    opacity: 0.6
                }
                TextField {
                    id: searchInput
                    objectName: "seatSearchInput"
                    Layout.fillWidth: true
                    background: Item {}
                    leftPadding: 0
                    rightPadding: 0
                    topPadding: 0
                    bottomPadding: 0
                    font.pixelSize: 16
                    placeholderText: "Tisch suchen..."
                    inputMethodHints: Qt.ImhNoPredictiveText
                    selectByMouse: true
                    Accessible.name: "Tisch suchen"
                    text: view.dialog.searchText
                    onTextEdited: view.dialog.searchText = searchInput.text
                }
                ToolButton {
                    objectName: "seatSearchClear"
                    visible: view.dialog.searchText.length > 0
                    implicitWidth: 40
                    implicitHeight: 40
                    Accessible.name: "Suche löschen"
                    Accessible.onPressAction: clicked()
                    onClicked: view.dialog.searchText = ""
                    contentItem: MaterialIcon { name: "clear"; size: 20; color: view.theme.onSurface }
                }
            }
        }

        // More groups than the width holds: the tabs scroll inside the bar, with a cue at the edge
        // past which more of them lie.
        ScrollingTabBar {
            id: tabs
            objectName: "seatGroupTabs"
            Layout.fillWidth: true
            fadeColor: view.theme.dialogColor
            arrowColor: view.theme.onSurface
            visible: view.dialog.showsTabs
            Repeater {
                model: view.dialog.showsTabs ? view.dialog.groupCount : 0
                delegate: TabButton {
                    id: tab
                    required property int index
                    readonly property var group: view.dialog.groups[tab.index]
                    objectName: "seatGroupTab_" + tab.index
                    width: implicitWidth
                    Accessible.name: tab.group.name
                    Accessible.onPressAction: clicked()
                    contentItem: Row {
                        spacing: 6
                        Label {
                            objectName: "seatGroupName"
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: tab.group.name
                            font.bold: tab.checked
                            color: tab.checked ? view.theme.primary : view.theme.onSurface
                        }
                        Label {
                            objectName: "seatGroupCount"
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: tab.group.count
                            leftPadding: 7
                            rightPadding: 7
                            topPadding: 2
                            bottomPadding: 2
                            font.pixelSize: 11
                            font.bold: true
                            color: tab.checked ? view.theme.onPrimary : view.theme.onSurface
                            background: Rectangle {
                                radius: 9
                                color: tab.checked ? view.theme.primary : view.theme.divider
                            }
                        }
                    }
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.dialog.hasGroups
            currentIndex: view.dialog.showsTabs ? tabs.currentIndex : 0
            Repeater {
                model: view.dialog.groupCount
                delegate: SeatPickerGrid {
                    id: page
                    required property int index
                    objectName: "seatGroupGrid_" + page.index
                    theme: view.theme
                    columns: view.columns
                    seats: view.dialog.groups[page.index].seats
                    emptyText: view.dialog.groups[page.index].emptyText
                    onChosen: (seatId, seatName) => view.dialog.choose(seatId, seatName)
                }
            }
        }

        SeatPickerGrid {
            objectName: "seatPickerNothing"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !view.dialog.hasGroups
            theme: view.theme
            emptyText: view.dialog.emptyText
        }

        Button {
            objectName: "seatPickerCancel"
            Layout.alignment: Qt.AlignRight
            text: "Abbrechen"
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: view.dialog.cancel()
        }
    }
}
