pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The day closing of a branch ("/closing/:branchId"): the live figures of the selected date and
// the stored closings, or the report of one stored closing.
Page {
    id: screen
    objectName: "ClosingScreen"

    property RoutePage page
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    background: Rectangle { color: screen.theme.pageBackground }

    ClosingScreenState {
        id: closing
        objectName: "closingState"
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
                onClicked: closing.back()
            }
            Label {
                textFormat: Text.PlainText
                objectName: "screenTitle"
                Layout.fillWidth: true
                text: closing.title
                // The tool bar's own text colour is meant for a primary-coloured bar.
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
                onClicked: closing.refresh()
            }
        }
    }

    // The main view: the day panel above the stored closings.
    ColumnLayout {
        visible: !closing.detailView
        anchors.fill: parent
        spacing: 0

        ClosingDayPanel {
            Layout.fillWidth: true
            dayState: closing.dayState
            panelData: closing.dayPanel
            createEnabled: closing.createEnabled
            heldText: closing.createHeldText
            onCreateClicked: closing.showCreateTurnoverDialog()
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
                visible: closing.historyState === "loading"
                running: visible
            }

            ColumnLayout {
                visible: closing.historyState === "error"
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
                    text: closing.historyErrorText
                    textFormat: Text.PlainText
                }
                Button {
                    objectName: "retryHistory"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Erneut versuchen"
                    highlighted: true
                    Accessible.onPressAction: clicked()
                    onClicked: closing.retryHistory()
                }
            }

            ColumnLayout {
                visible: closing.historyState === "empty"
                anchors.centerIn: parent
                spacing: 8
                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "history"
                    size: 56
                    color: colours.grey
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: "Keine Abschlüsse vorhanden"
                    font.pixelSize: 17
                    font.bold: true
                    color: colours.grey
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: "Erstellen Sie Ihren ersten Tagesabschluss"
                    font.pixelSize: 14
                    color: colours.grey
                }
            }

            ListView {
                id: historyList
                objectName: "historyList"
                visible: closing.historyState === "list"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                clip: true
                spacing: 10
                model: closing.historyCards
                ScrollBar.vertical: ScrollBar {}
                bottomMargin: 16
                delegate: ClosingHistoryCard {
                    required property var modelData
                    width: historyList.width
                    entry: modelData
                    printEnabled: true
                    onOpenClicked: closing.openTurnover(modelData.id)
                    onPrintClicked: closing.printTurnoverReceipt(modelData.id)
                }
            }
        }
    }

    // The detail view: one stored closing's report.
    Item {
        visible: closing.detailView
        anchors.fill: parent

        BusyIndicator {
            anchors.centerIn: parent
            visible: closing.detailState === "loading"
            running: visible
        }

        ColumnLayout {
            visible: closing.detailState === "error"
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
                objectName: "detailError"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: closing.detailErrorText
                textFormat: Text.PlainText
            }
        }

        ClosingReportView {
            visible: closing.detailState === "data"
            anchors.fill: parent
            report: closing.report
            printEnabled: true
            onPrintClicked: closing.printTurnoverReceipt(closing.selectedTurnoverId)
        }
    }
}
