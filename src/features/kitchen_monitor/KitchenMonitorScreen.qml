// No `pragma ComponentBehavior: Bound` here: a Loader of Qt 6.4 makes its component in a context
// of its own, which a bound component refuses, and this view makes parts of itself by Loader.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The kitchen monitor of a branch ("/monitor/:branchId"): the sent carts with units still to
// make, one card each, oldest first, for the kitchen, the bar or both.
Page {
    id: screen
    objectName: "KitchenMonitorScreen"

    property RoutePage page
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property color green: "#43A047"
    readonly property color orange: "#FB8C00"
    readonly property color blue: "#1E88E5"
    readonly property color grey: "#9E9E9E"

    background: Rectangle { color: screen.theme.pageBackground }

    KitchenMonitorScreenState {
        id: monitor
        objectName: "monitorState"
        page: screen.page
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 4
            spacing: 4

            MonitorHeaderButton {
                objectName: "backButton"
                iconName: "arrow_back"
                iconColour: screen.theme.onBackground
                tip: "Zurück"
                onClicked: monitor.goBack()
            }
            Item { Layout.fillWidth: true }
            MonitorHeaderButton {
                objectName: "soundButton"
                iconName: monitor.soundOn ? "volume_up" : "volume_off"
                iconColour: monitor.soundOn ? screen.green : screen.grey
                tip: monitor.soundOn ? "Ton aus" : "Ton ein"
                onClicked: monitor.toggleSound()
            }
            MonitorHeaderButton {
                objectName: "autoRefreshButton"
                iconName: monitor.autoRefresh ? "sync" : "sync_disabled"
                iconColour: monitor.autoRefresh ? screen.green : screen.grey
                tip: monitor.autoRefresh ? "Auto-Refresh aus" : "Auto-Refresh ein"
                onClicked: monitor.toggleAutoRefresh()
            }
            MonitorHeaderButton {
                objectName: "refreshButton"
                iconName: "refresh"
                iconColour: screen.theme.onBackground
                tip: "Jetzt aktualisieren"
                onClicked: monitor.refreshNow()
            }
        }

        // Printer-only branches: the monitor has nothing to show. This view and the loading and
        // error views below are made when shown.
        Loader {
            active: monitor.view === "printerOnly"
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: printerOnlyView
        }

        Loader {
            active: monitor.view === "loading"
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: loadingView
        }

        Loader {
            active: monitor.view === "error"
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: errorView
        }

        // The orders: filter tabs, the grid (or the empty state) and the status bar.
        Flickable {
            visible: monitor.view === "orders"
            Layout.fillWidth: true
            Layout.preferredHeight: 60
            contentWidth: tabs.implicitWidth + 32
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            RowLayout {
                id: tabs
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                MonitorFilterChip {
                    objectName: "filterAll"
                    text: "Alle"
                    iconName: "view_list"
                    tint: screen.grey
                    count: monitor.allCount
                    selected: monitor.filter === "all"
                    onClicked: monitor.setFilter("all")
                }
                MonitorFilterChip {
                    objectName: "filterKitchen"
                    text: "Küche"
                    iconName: "restaurant"
                    tint: screen.orange
                    count: monitor.kitchenCount
                    selected: monitor.filter === "kitchen"
                    onClicked: monitor.setFilter("kitchen")
                }
                MonitorFilterChip {
                    objectName: "filterBar"
                    text: "Bar"
                    iconName: "local_bar"
                    tint: screen.blue
                    count: monitor.barCount
                    selected: monitor.filter === "bar"
                    onClicked: monitor.setFilter("bar")
                }
            }
        }

        Item {
            visible: monitor.view === "orders"
            Layout.fillWidth: true
            Layout.fillHeight: true

            GridView {
                id: grid
                objectName: "ordersGrid"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                visible: monitor.cardModel.count > 0
                clip: true
                readonly property int columns: monitor.columnsForWidth(width)
                // The first cards are made over the frames after the page's first one (making them
                // was most of that frame), and shown together once every one begun is whole: no
                // card is drawn or tapped half made, and the page never shows part of its orders.
                // Cards that come after that first batch are made at once, so that a new order
                // shows with the refresh that brings it.
                property int cardsInTheMaking: 0
                property bool firstCardsShown: false
                readonly property bool cardsWhole: cardsInTheMaking === 0
                cellWidth: Math.floor(width / columns)
                cellHeight: Math.floor(cellWidth / 1.1)
                model: monitor.cardModel
                delegate: Item {
                    id: cell
                    required property string cartId
                    required property string headline
                    required property string elapsedText
                    required property string timeColour
                    required property bool showKitchen
                    required property bool showBar
                    required property var kitchenLines
                    required property var barLines
                    // Counted among the cards in the making until its card is made.
                    property bool counted: false
                    width: grid.cellWidth
                    height: grid.cellHeight

                    function madeOrGone() {
                        if (!counted)
                            return
                        counted = false
                        if (!grid)
                            return // the page is going
                        grid.cardsInTheMaking -= 1
                        if (grid.cardsWhole)
                            grid.firstCardsShown = true
                    }
                    Component.onCompleted: {
                        if (card.status === Loader.Loading) {
                            counted = true
                            grid.cardsInTheMaking += 1
                        }
                    }
                    Component.onDestruction: madeOrGone()

                    Loader {
                        id: card
                        anchors.fill: parent
                        anchors.margins: 6
                        asynchronous: !grid.firstCardsShown
                        visible: status === Loader.Ready && grid.cardsWhole
                        onStatusChanged: if (status !== Loader.Loading) cell.madeOrGone()
                        sourceComponent: MonitorOrderCard {
                            headline: cell.headline
                            elapsedText: cell.elapsedText
                            timeColourName: cell.timeColour
                            showKitchen: cell.showKitchen
                            showBar: cell.showBar
                            kitchenLines: cell.kitchenLines
                            barLines: cell.barLines
                            theme: screen.theme
                            onCompleteRequested: monitor.completeOrder(cell.cartId)
                        }
                    }
                }
            }

            ColumnLayout {
                visible: monitor.cardModel.count === 0
                anchors.centerIn: parent
                spacing: 12
                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "check_circle"
                    size: 96
                    color: screen.green
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: "Alle Bestellungen abgearbeitet!"
                    font.pixelSize: 24
                    font.bold: true
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "emptyText"
                    Layout.alignment: Qt.AlignHCenter
                    text: monitor.emptyText
                    font.pixelSize: 16
                    opacity: 0.75
                }
            }
        }

        Rectangle {
            visible: monitor.view === "orders"
            Layout.fillWidth: true
            implicitHeight: 44
            color: screen.theme.cardColor
            Rectangle {
                anchors.top: parent.top
                width: parent.width
                height: 1
                color: screen.theme.divider
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 24
                Label {
                    textFormat: Text.PlainText
                    objectName: "queueLabel"
                    text: "Warteschlange: " + monitor.cardModel.count
                    font.pixelSize: 14
                    font.bold: true
                }
                Label {
                    textFormat: Text.PlainText
                    text: "Küche: " + monitor.kitchenCount
                    color: screen.orange
                    font.pixelSize: 14
                }
                Label {
                    textFormat: Text.PlainText
                    text: "Bar: " + monitor.barCount
                    color: screen.blue
                    font.pixelSize: 14
                }
                Item { Layout.fillWidth: true }
                Rectangle {
                    visible: monitor.autoRefresh
                    implicitWidth: autoLabel.implicitWidth + 16
                    implicitHeight: 24
                    radius: 12
                    color: Qt.rgba(0.26, 0.63, 0.28, 0.15)
                    Label {
                        id: autoLabel
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: "Auto-Refresh: 5s"
                        color: screen.green
                        font.pixelSize: 12
                        font.bold: true
                    }
                }
            }
        }
    }

    Component {
        id: printerOnlyView

        ColumnLayout {
            spacing: 12
            Item { Layout.fillHeight: true }
            MaterialIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "print"
                size: 96
                color: screen.grey
            }
            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: "Monitor deaktiviert"
                font.pixelSize: 26
                font.bold: true
            }
            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                horizontalAlignment: Text.AlignHCenter
                text: "Dieser Standort ist auf „Nur Bons“ eingestellt.\nBestellungen werden ausschließlich gedruckt und\nnicht im Monitor angezeigt."
                font.pixelSize: 16
                opacity: 0.75
            }
            Item { Layout.fillHeight: true }
        }
    }

    Component {
        id: loadingView

        Item {
            BusyIndicator {
                anchors.centerIn: parent
                running: true
            }
        }
    }

    Component {
        id: errorView

        ColumnLayout {
            spacing: 16
            Item { Layout.fillHeight: true }
            MaterialIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "error_outline"
                size: 72
                color: "#E53935"
            }
            Label {
                textFormat: Text.PlainText
                objectName: "errorLabel"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: screen.width - 64
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Fehler: " + monitor.errorText
                font.pixelSize: 16
            }
            Button {
                Layout.alignment: Qt.AlignHCenter
                text: "Erneut versuchen"
                highlighted: true
                Accessible.onPressAction: clicked()
                onClicked: monitor.refreshNow()
            }
            Item { Layout.fillHeight: true }
        }
    }
}
