pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The shift closures of a branch ("/shift-closure/:branchId"): the button that creates one for
// chosen staff members, and the stored ones; a tap on a stored one prints it.
Page {
    id: screen
    objectName: "ShiftClosureScreen"

    property RoutePage page
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    background: Rectangle { color: screen.theme.pageBackground }

    ShiftClosureScreenState {
        id: shift
        objectName: "shiftClosureState"
        page: screen.page
    }

    ClosingColors { id: colours }

    header: ToolBar {
        background: Rectangle {
            color: screen.theme.surface
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: screen.theme.divider
            }
        }
        RowLayout {
            anchors.fill: parent
            spacing: 4
            ClosingIconButton {
                objectName: "backButton"
                iconName: "arrow_back"
                iconColour: screen.theme.onSurface
                tip: "Zurück"
                onClicked: shift.back()
            }
            Label {
                textFormat: Text.PlainText
                objectName: "screenTitle"
                Layout.fillWidth: true
                text: "Zwischenabschluss"
                color: screen.theme.onSurface
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
            }
            ClosingIconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                iconColour: screen.theme.onSurface
                tip: "Aktualisieren"
                onClicked: shift.refresh()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The header panel with the create button.
        Pane {
            Layout.fillWidth: true
            padding: 16
            background: Rectangle {
                color: screen.theme.surface
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: screen.theme.divider
                }
            }
            contentItem: ColumnLayout {
                spacing: 14
                RowLayout {
                    spacing: 12
                    Rectangle {
                        implicitWidth: 48
                        implicitHeight: 48
                        radius: 24
                        color: colours.tint(colours.blue, 0.15)
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "groups"
                            size: 28
                            color: colours.blue
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            textFormat: Text.PlainText
                            text: "Zwischenabschluss"
                            font.pixelSize: 20
                            font.bold: true
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: "Schichtabschluss für ausgewählte Mitarbeiter"
                            font.pixelSize: 14
                            color: colours.grey
                            wrapMode: Text.Wrap
                        }
                    }
                }
                Button {
                    id: createButton
                    objectName: "createShiftClosure"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 52
                    enabled: !shift.isCreating
                    text: "Zwischenabschluss erstellen"
                    Material.background: enabled ? colours.blue : screen.theme.fieldFill
                    Accessible.description: enabled ? "" : "deaktiviert"
                    Accessible.onPressAction: clicked()
                    onClicked: shift.showCreateDialog()
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.fillWidth: true }
                        MaterialIcon {
                            name: "add_task"
                            size: 22
                            color: createButton.enabled ? "white" : colours.grey
                        }
                        Label {
                            textFormat: Text.PlainText
                            text: createButton.text
                            font.pixelSize: 16
                            font.bold: true
                            color: createButton.enabled ? "white" : colours.grey
                        }
                        Item { Layout.fillWidth: true }
                    }
                }
                Label {
                    objectName: "createHeldText"
                    visible: shift.createHeldText !== ""
                    Layout.fillWidth: true
                    text: shift.createHeldText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 14
                    color: colours.orange
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 8
            spacing: 8
            MaterialIcon {
                name: "history"
                size: 22
                color: screen.theme.onBackground
            }
            Label {
                textFormat: Text.PlainText
                text: "Bisherige Abschlüsse"
                font.pixelSize: 18
                font.bold: true
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: shift.historyState === "loading"
                running: visible
            }

            ColumnLayout {
                visible: shift.historyState === "error"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 560)
                spacing: 12
                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "error_outline"
                    size: 56
                    color: colours.red
                }
                Label {
                    objectName: "historyError"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: shift.historyErrorText
                    textFormat: Text.PlainText
                }
                Button {
                    objectName: "retryHistory"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Erneut versuchen"
                    highlighted: true
                    Accessible.onPressAction: clicked()
                    onClicked: shift.refresh()
                }
            }

            ColumnLayout {
                visible: shift.historyState === "empty"
                anchors.centerIn: parent
                spacing: 8
                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "inbox"
                    size: 56
                    color: colours.grey
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "historyEmpty"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Noch keine Zwischenabschlüsse"
                    font.pixelSize: 17
                    color: colours.grey
                }
            }

            ListView {
                id: historyList
                objectName: "historyList"
                visible: shift.historyState === "list"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                clip: true
                spacing: 10
                model: shift.historyCards
                ScrollBar.vertical: ScrollBar {}
                bottomMargin: 16
                delegate: ShiftClosureHistoryCard {
                    required property var modelData
                    width: historyList.width
                    entry: modelData
                    onClicked: shift.printShiftClosureReceipt(modelData.id)
                }
            }
        }
    }
}
