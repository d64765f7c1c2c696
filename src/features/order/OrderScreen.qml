// No `pragma ComponentBehavior: Bound` here: a Loader of Qt 6.4 makes its component in a context
// of its own, which a bound component refuses, and this view makes parts of itself by Loader.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The order screen of one seat ("/order/:branchId/:seatId"): the header with the cart's count
// and total and the seat's name, the catalogue and the cart beside each other on wide screens
// (the catalogue above the action bar on narrow ones), dimmed until the seat's cart has loaded.
// It never closes by itself: the back button, Back/Escape and a fast right-to-left swipe go
// through the screen's back decision.
Page {
    id: screen
    objectName: "OrderScreen"

    property RoutePage page
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property bool wide: order.isWideLayout(width)
    readonly property bool catalogueReady: order.catalogueStatus === "ready"
    readonly property OrderScreenState orderState: order

    background: Rectangle { color: screen.theme.pageBackground }

    OrderScreenState {
        id: order
        objectName: "orderState"
        page: screen.page
    }

    // Back and Escape run the back decision while this screen is on top.
    Shortcut {
        sequences: [StandardKey.Back, "Escape"]
        enabled: screen.StackView.status === StackView.Active && !order.isVoucherSale
        onActivated: order.systemBack()
    }

    // The voucher sale has a view of its own, made only for a voucher seat.
    Loader {
        anchors.fill: parent
        active: order.isVoucherSale
        sourceComponent: VoucherSaleView {
            objectName: "voucherSaleView"
            order: screen.orderState
            theme: screen.theme
        }
    }

    Item {
        id: body
        visible: !order.isVoucherSale
        anchors.fill: parent
        // A swipe that starts in a dialog or any other popup over the screen (the seat picker's
        // tab strip, a message swiped aside) belongs to that popup. The way back below sees a
        // press through the popups above it, as every pointer handler does, and would take the
        // swipe over; outside this mask it never follows the gesture at all.
        containmentMask: QtObject {
            function contains(point: point): bool {
                const overlay = screen.Overlay.overlay
                if (!overlay)
                    return true
                const onOverlay = body.mapToItem(overlay, point.x, point.y)
                return overlay.childAt(onOverlay.x, onOverlay.y) === null
            }
        }

        // Made only while the catalogue loads: later openings of a run find it read.
        Loader {
            anchors.centerIn: parent
            active: order.catalogueStatus === "loading"
            sourceComponent: BusyIndicator {
                objectName: "catalogueProgress"
                running: true
            }
        }

        Loader {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 560)
            active: order.catalogueStatus === "error"
            sourceComponent: Column {
                objectName: "catalogueError"
                spacing: 16
                ErrorOutlineIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 64
                    color: "#E53935"
                }
                Label {
                    objectName: "catalogueErrorLabel"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: "Fehler beim Laden: " + order.catalogueErrorText
                    font.pixelSize: 16
                }
            }
        }

        // The order view: the header above the catalogue and the cart.
        ColumnLayout {
            id: orderView
            objectName: "orderView"
            visible: screen.catalogueReady
            anchors.fill: parent
            spacing: 0

            RowLayout {
                id: header
                objectName: "orderHeader"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 8
                Layout.topMargin: 8
                spacing: 12

                ToolButton {
                    objectName: "openDrawer"
                    visible: order.isKioskMode
                    Accessible.name: "Menü öffnen"
                    Accessible.onPressAction: clicked()
                    onClicked: sideDrawer.open()
                    contentItem: MaterialIcon { name: "menu"; size: 24; color: screen.theme.onBackground }
                }

                IconToolButton {
                    objectName: "bonierProtokollButton"
                    iconName: "receipt_long"
                    iconColour: screen.theme.onBackground
                    tip: "Bonier-Protokoll"
                    onClicked: order.openBonierProtokoll()
                }

                Rectangle {
                    objectName: "cartCountBox"
                    implicitWidth: countRow.implicitWidth + 24
                    implicitHeight: 40
                    radius: 8
                    color: screen.theme.cardColor
                    border.color: screen.theme.cardBorder
                    Row {
                        id: countRow
                        anchors.centerIn: parent
                        spacing: 8
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "shopping_cart"
                            size: 20
                            color: screen.theme.primary
                        }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "cartCountLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: String(order.cartItemCount)
                            font.pixelSize: 16
                            font.bold: true
                        }
                    }
                }

                // As wide as its amount, at most 200: a long amount gets a smaller font, never the
                // room of the buttons beside it.
                Rectangle {
                    objectName: "cartTotalBox"
                    implicitWidth: totalLabel.implicitWidth + 24
                    implicitHeight: 40
                    Layout.fillWidth: true
                    Layout.maximumWidth: Math.min(implicitWidth, 200)
                    radius: 8
                    color: screen.theme.cardColor
                    border.color: screen.theme.cardBorder
                    Label {
                        textFormat: Text.PlainText
                        id: totalLabel
                        objectName: "cartTotalLabel"
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: order.cartTotalText
                        font.family: "DejaVu Sans Mono"
                        font.pixelSize: 16
                        font.bold: true
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 9
                        elide: Text.ElideRight
                    }
                }

                // The product search field sits here on wide screens, centred, at most 420 wide.
                Item {
                    visible: screen.wide
                    Layout.fillWidth: true
                    implicitHeight: 40
                    Item {
                        id: searchSlot
                        objectName: "searchSlot"
                        anchors.centerIn: parent
                        width: Math.min(parent.width, 420)
                        height: parent.height
                    }
                }

                // Other devices at this seat: "+<n>", their names on hover, the dialog on tap.
                Rectangle {
                    id: othersChip
                    objectName: "otherClientsChip"
                    visible: order.otherClientCount > 0
                    implicitWidth: othersRow.implicitWidth + 20
                    implicitHeight: 32
                    radius: 16
                    color: Material.theme === Material.Dark ? "#1E88E5" : "#2196F3"
                    Accessible.role: Accessible.Button
                    Accessible.name: "+" + order.otherClientCount
                    Accessible.onPressAction: order.showOtherClientsDialog()
                    Row {
                        id: othersRow
                        anchors.centerIn: parent
                        spacing: 4
                        MaterialIcon { name: "people"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "otherClientsCount"
                            anchors.verticalCenter: parent.verticalCenter
                            text: "+" + order.otherClientCount
                            color: "white"
                            font.pixelSize: 14
                            font.bold: true
                        }
                    }
                    MouseArea {
                        id: othersArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: order.showOtherClientsDialog()
                    }
                    // Staff names come from other devices: shown as plain text only.
                    ToolTip {
                        visible: othersArea.containsMouse
                        contentItem: Label {
                            textFormat: Text.PlainText
                            text: order.otherClientNames.join(", ")
                            color: "white"
                        }
                    }
                }

                Label {
                    objectName: "seatNameLabel"
                    Layout.fillWidth: !screen.wide
                    Layout.maximumWidth: screen.wide ? 220 : Number.POSITIVE_INFINITY
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: order.seatName
                    font.pixelSize: 20
                    font.bold: true
                }

                ToolButton {
                    objectName: "backButton"
                    Accessible.name: "Zurück"
                    Accessible.onPressAction: clicked()
                    onClicked: order.backButton()
                    contentItem: MaterialIcon { name: "arrow_back"; size: 24; color: screen.theme.onBackground }
                }
            }

            // Narrow screens: the search field on its own line, 12 pixels below the header.
            Item {
                id: narrowSearchSlot
                objectName: "narrowSearchSlot"
                visible: !screen.wide
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                implicitHeight: screen.wide ? 0 : 52
            }

            // Wide: the catalogue (all the free width) and the cart (350) side by side.
            RowLayout {
                objectName: "wideBody"
                visible: screen.wide
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 16
                spacing: 16

                Rectangle {
                    id: catalogueSlot
                    objectName: "catalogueSlot"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    radius: 12
                    color: screen.theme.surface
                    border.color: screen.theme.cardBorder
                }
                Rectangle {
                    objectName: "cartSlot"
                    Layout.preferredWidth: 350
                    Layout.fillHeight: true
                    radius: 12
                    color: screen.theme.surface
                    border.color: screen.theme.cardBorder
                    clip: true

                    // Made over the frames after the page's first one, as the catalogue is: the
                    // page slides in while its cart is still loading, and building the panel in
                    // that first frame was about a third of it. Begun once the seat's cart is
                    // read, so that its lines are made with it over those frames: lines that
                    // reach a panel already made are all made at once, and the first table of a
                    // run spent over 16 ms in that one frame. Made once, it stays. Shown once
                    // whole.
                    Loader {
                        id: cartPanel
                        anchors.fill: parent
                        anchors.margins: 1
                        asynchronous: true
                        active: !screen.orderState.isLoadingCart || status !== Loader.Null
                        visible: status === Loader.Ready
                        sourceComponent: CartPanel {
                            order: screen.orderState
                            theme: screen.theme
                        }
                    }
                }
            }

            // Narrow: the catalogue above the action bar, which leads to the cart.
            ColumnLayout {
                objectName: "narrowBody"
                visible: !screen.wide
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                Rectangle {
                    id: narrowCatalogueSlot
                    objectName: "narrowCatalogueSlot"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.margins: 16
                    radius: 12
                    color: screen.theme.surface
                    border.color: screen.theme.cardBorder
                    clip: true
                }
                // Gone while the search field has the focus, so the field keeps the room above
                // the on-screen keyboard.
                Loader {
                    id: actionBar
                    Layout.fillWidth: true
                    visible: !order.catalogue.isSearchFocused
                    active: !screen.wide
                    sourceComponent: CartActionBar {
                        order: screen.orderState
                        theme: screen.theme
                        onOpenSheet: cartSheet.open()
                    }
                }
            }
        }

        // One catalogue and one search field, in the slots of the layout in use. The catalogue
        // is made over the frames after the page's first one, so the page shows at once. It
        // shows once it is whole: a half-made tile would be drawn before its tap handler exists.
        Loader {
            parent: screen.wide ? catalogueSlot : narrowCatalogueSlot
            anchors.fill: parent
            anchors.margins: 1
            asynchronous: true
            visible: status === Loader.Ready
            active: screen.catalogueReady
            sourceComponent: CatalogueBrowser {
                browser: order.catalogue
                theme: screen.theme
            }
        }
        ProductSearchField {
            parent: screen.wide ? searchSlot : narrowSearchSlot
            anchors.fill: parent
            dense: screen.wide
            browser: order.catalogue
            theme: screen.theme
            focusSink: body
        }

        // A fast right-to-left swipe over the order view is a way back.
        DragHandler {
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            enabled: screen.catalogueReady
            onActiveChanged: {
                if (!active)
                    order.fling(centroid.velocity.x)
            }
        }

        // Until the seat's cart has loaded, the order view is dimmed and cannot be used.
        Rectangle {
            objectName: "cartLoadingLayer"
            visible: order.isLoadingCart && screen.catalogueReady
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.26)
            MouseArea { anchors.fill: parent; hoverEnabled: true }
            BusyIndicator {
                anchors.centerIn: parent
                running: parent.visible
            }
        }

        // While a payment or a move of this seat is being checked, the lines take no change: everything
        // under the header is dimmed and says so, and the header's ways back stay in reach. Made
        // only while the seat is held, which is seldom.
        Loader {
            active: order.seatOnHold && screen.catalogueReady && !order.isLoadingCart
            y: orderView.y + header.y + header.height
            width: parent.width
            height: parent.height - y
            sourceComponent: Rectangle {
                objectName: "paymentCheckLayer"
                color: Qt.rgba(0, 0, 0, 0.26)
                MouseArea { anchors.fill: parent; hoverEnabled: true }

                Pane {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 32, 460)
                    padding: 24
                    Material.elevation: 8
                    background: Rectangle { radius: 12; color: screen.theme.dialogColor }

                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 12
                        BusyIndicator {
                            Layout.alignment: Qt.AlignHCenter
                            running: true
                        }
                        Label {
                            objectName: "paymentCheckLabel"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            text: order.seatHoldText
                            font.pixelSize: 18
                            font.bold: true
                        }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            text: "Bis das Ergebnis da ist, nimmt dieser Tisch keine Änderungen an."
                            opacity: 0.8
                        }
                    }
                }
            }
        }

        // A failed load blocks the screen: nothing may be saved over a cart that was not read.
        Loader {
            anchors.fill: parent
            active: order.cartLoadFailed && order.catalogueStatus !== "error"
            sourceComponent: failedLayer
        }
    }

    Component {
        id: failedLayer

        Rectangle {
            objectName: "cartLoadFailedLayer"
            color: Qt.rgba(0, 0, 0, 0.45)
            MouseArea { anchors.fill: parent; hoverEnabled: true }

            Pane {
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 460)
                padding: 24
                Material.elevation: 8
                background: Rectangle { radius: 12; color: screen.theme.dialogColor }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 16
                    ErrorOutlineIcon {
                        Layout.alignment: Qt.AlignHCenter
                        size: 48
                        color: "#E53935"
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: "Warenkorb konnte nicht geladen werden"
                        font.pixelSize: 18
                        font.bold: true
                    }
                    Label {
                        objectName: "cartLoadErrorLabel"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: order.cartLoadErrorText
                        opacity: 0.8
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 12
                        Button {
                            objectName: "backToMapButton"
                            text: "Zurück zum Tischplan"
                            flat: true
                            Accessible.onPressAction: clicked()
                            onClicked: order.backToMap()
                        }
                        Button {
                            objectName: "retryLoadButton"
                            text: "Erneut versuchen"
                            highlighted: true
                            Accessible.onPressAction: clicked()
                            onClicked: order.retryLoad()
                        }
                    }
                }
            }
        }
    }

    // The sheet is made when it first opens.
    LazyPopup {
        id: cartSheet
        sourceComponent: CartBottomSheet {
            order: screen.orderState
            theme: screen.theme
        }
    }

    // The side drawer belongs to kiosk mode only (a kiosk seat, or a kiosk branch once known):
    // elsewhere it can neither be swiped open nor reached by a button, and is never made.
    LazyPopup {
        id: sideDrawer
        wanted: order.isKioskMode && !order.isVoucherSale
        sourceComponent: PosSidebarDrawer {
            page: screen.page
            branchId: order.branchId
            interactive: order.isKioskMode && !order.isVoucherSale
        }
    }
}
