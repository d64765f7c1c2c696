pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The order history of a branch ("/orders/:branchId", "Rechnungen"): filter chips, search and the
// invoices; a tapped invoice opens its detail, in place of the list (narrow) or as two cards
// (wide).
Page {
    id: screen
    objectName: "OrdersScreen"

    property RoutePage page
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property bool showsData: orders.viewState === "data"

    background: Rectangle { color: screen.theme.pageBackground }

    OrdersScreenState {
        id: orders
        objectName: "ordersState"
        page: screen.page
        width: screen.width
        // The sheet belongs to the narrow detail: it goes with it.
        onChanged: if (!orders.hasSelection || orders.wideLayout) actionSheet.close()
    }

    OrderColors { id: colours }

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
            IconToolButton {
                objectName: "backButton"
                iconName: "arrow_back"
                iconColour: screen.theme.onSurface
                tip: "Zurück"
                onClicked: orders.back()
            }
            Label {
                objectName: "screenTitle"
                Layout.fillWidth: true
                text: "Rechnungen"
                textFormat: Text.PlainText
                // The tool bar's own foreground is meant for a coloured bar; this one is the surface.
                color: screen.theme.onSurface
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
            }
            IconToolButton {
                objectName: "refreshButton"
                iconName: "refresh"
                iconColour: screen.theme.onSurface
                tip: "Aktualisieren"
                onClicked: orders.refresh()
            }
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: orders.viewState === "loading"
        running: visible
    }

    ColumnLayout {
        visible: orders.viewState === "error"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 12
        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 64
            color: colours.red
        }
        Label {
            objectName: "errorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: orders.errorText
            textFormat: Text.PlainText
        }
        FilledButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Erneut versuchen"
            onClicked: orders.refresh()
        }
    }

    // The list layout: chips, search, and the invoices (or the empty state), both pullable.
    ColumnLayout {
        objectName: "listLayout"
        visible: screen.showsData && !orders.hasSelection
        anchors.fill: parent
        spacing: 0

        ListView {
            objectName: "filterBar"
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            implicitHeight: 36
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: orders.chips
            delegate: OrderFilterChip {
                required property var modelData
                text: modelData.label
                selected: orders.filter === modelData.name
                onClicked: orders.selectFilter(modelData.name)
            }
        }

        OrderSearchField {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 8
            clearVisible: orders.searchQuery !== ""
            onEdited: query => orders.searchTextChanged(query)
            onCleared: orders.clearSearch()
        }

        // Orders of the reply that could not be read: the others are listed, these are named.
        Rectangle {
            objectName: "unreadableNote"
            visible: orders.unreadableNote !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            implicitHeight: unreadableText.implicitHeight + 16
            radius: 8
            color: colours.tint(colours.orange, 0.12)
            border.color: colours.orange

            RowLayout {
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8
                MaterialIcon {
                    Layout.alignment: Qt.AlignTop
                    name: "warning"
                    size: 20
                    color: colours.orange
                }
                Label {
                    id: unreadableText
                    objectName: "unreadableNoteText"
                    Layout.fillWidth: true
                    text: orders.unreadableNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            PullToRefreshList {
                id: orderList
                objectName: "orderList"
                visible: orders.cards.length > 0
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 10
                model: orders.cards
                refreshing: orders.pullRefreshing
                onRefreshRequested: orders.pullToRefresh()
                delegate: OrderCard {
                    required property var modelData
                    width: orderList.width
                    entry: modelData
                    onClicked: orders.selectOrder(modelData.index)
                }
            }

            PullToRefreshList {
                id: emptyList
                objectName: "emptyList"
                visible: orders.cards.length === 0
                anchors.fill: parent
                model: 1
                refreshing: orders.pullRefreshing
                onRefreshRequested: orders.pullToRefresh()
                delegate: Item {
                    width: emptyList.width
                    height: screen.height / 2
                    ColumnLayout {
                        anchors.centerIn: parent
                        spacing: 8
                        MaterialIcon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "receipt_long"
                            size: 64
                            color: colours.grey
                        }
                        Label {
                            objectName: "emptyTitle"
                            Layout.alignment: Qt.AlignHCenter
                            text: "Keine Rechnungen gefunden"
                            textFormat: Text.PlainText
                            font.pixelSize: 18
                            font.bold: true
                            color: colours.grey
                        }
                        Label {
                            objectName: "emptyHint"
                            Layout.alignment: Qt.AlignHCenter
                            text: "Ziehe zum Aktualisieren"
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            color: colours.grey
                        }
                    }
                }
            }
        }
    }

    // Narrow: the selected order's page fills the body.
    OrderDetailPage {
        objectName: "detailPage"
        visible: screen.showsData && orders.hasSelection && !orders.wideLayout
        anchors.fill: parent
        detail: orders.detail
        onActionsClicked: if (orders.hasSelection) actionSheet.open()
    }

    // Wide: products (two fifths) and summary (three fifths) side by side, in place of the list.
    Item {
        id: wideDetail
        objectName: "wideDetail"
        visible: screen.showsData && orders.hasSelection && orders.wideLayout
        anchors.fill: parent
        anchors.margins: 16

        OrderProductsCard {
            id: productsCard
            objectName: "productsCard"
            width: (wideDetail.width - 16) * 2 / 5
            height: wideDetail.height
            detail: orders.detail
            onBackClicked: orders.closeDetail()
        }
        OrderSummaryCard {
            objectName: "summaryCard"
            x: productsCard.width + 16
            width: (wideDetail.width - 16) * 3 / 5
            height: wideDetail.height
            detail: orders.detail
            onActionClicked: action => orders.runAction(action)
        }
    }

    // The narrow detail's actions: a sheet from the bottom that stays open while an action runs.
    Drawer {
        id: actionSheet
        objectName: "actionSheet"
        edge: Qt.BottomEdge
        width: screen.width
        height: sheetContent.implicitHeight + 48
        padding: 0
        modal: true
        background: Item {
            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: -radius
                radius: 20
                color: screen.theme.surface
            }
        }

        Column {
            id: sheetContent
            x: 16
            y: 16
            width: actionSheet.width - 32
            spacing: 12
            Label {
                objectName: "sheetTitle"
                text: "Aktionen"
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.bold: true
            }
            OrderActionButtons {
                objectName: "sheetActions"
                width: parent.width
                actions: orders.detail.actions ?? []
                onActionClicked: action => orders.runAction(action)
            }
        }
    }
}
