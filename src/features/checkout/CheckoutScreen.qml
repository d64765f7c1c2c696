// No `pragma ComponentBehavior: Bound` here: a Loader of Qt 6.4 makes its component in a context
// of its own, which a bound component refuses, and this view makes parts of itself by Loader.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The checkout of one seat ("/checkout/:branch/:user/:section/:seat"): the header, then the
// success view, or the loading, error or processing view, or the payment layout: on wide
// content (800 and more) the actions column beside the full receipt preview, on narrow content
// the compact preview above the bottom panel.
//
// The page's first frame has the header and the loading view. The payment layout is made over
// the frames after it, while the cart and the methods load, and shown once whole; until then the
// loading view stays. The success, error and processing views are made when shown.
Page {
    id: screen
    objectName: "CheckoutScreen"

    property RoutePage page
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property color muted: Qt.rgba(theme.onBackground.r, theme.onBackground.g, theme.onBackground.b, 0.6)

    background: Rectangle { color: screen.theme.pageBackground }

    CheckoutScreenState {
        id: checkout
        objectName: "checkoutState"
        page: screen.page
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "checkoutHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 4
            spacing: 8

            ToolButton {
                objectName: "backButton"
                visible: checkout.showBackArrow
                Accessible.name: "Zurück"
                Accessible.onPressAction: clicked()
                onClicked: checkout.backFromCheckout()
                contentItem: MaterialIcon { name: "arrow_back"; size: 24; color: screen.theme.onBackground }
            }
            Column {
                Layout.fillWidth: true
                Layout.leftMargin: checkout.showBackArrow ? 0 : 8
                Label {
                    textFormat: Text.PlainText
                    objectName: "headerTitle"
                    text: "Kasse"
                    font.pixelSize: 22
                    font.bold: true
                    color: screen.theme.onBackground
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "headerSubtitle"
                    visible: text !== ""
                    text: checkout.headerSubtitle
                    font.pixelSize: 13
                    color: screen.muted
                }
            }
        }

        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true

            // After the booking, until the screen leaves.
            Loader {
                active: checkout.checkoutSuccess
                visible: active
                anchors.centerIn: parent
                sourceComponent: successView
            }

            // Also while the payment layout is still in the making: it shows once whole.
            BusyIndicator {
                objectName: "loadingIndicator"
                anchors.centerIn: parent
                visible: !checkout.checkoutSuccess && (checkout.contentView === "loading"
                                                       || (checkout.contentView === "content" && !paymentArea.whole))
                running: visible
            }

            Loader {
                active: !checkout.checkoutSuccess && checkout.contentView === "error"
                visible: active
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 520)
                sourceComponent: errorView
            }

            Loader {
                active: !checkout.checkoutSuccess && checkout.contentView === "processing"
                visible: active
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                sourceComponent: processingView
            }

            // The payment layout; its width decides wide or narrow at every layout pass. Each
            // layout is made when first wanted and kept; the first is made over the frames after
            // the page's first one, so no half-made control is drawn or tapped.
            Item {
                id: paymentArea
                objectName: "paymentArea"
                visible: !checkout.checkoutSuccess && checkout.contentView === "content" && whole
                anchors.fill: parent
                anchors.margins: 16
                readonly property bool wide: checkout.isWideLayout(width)
                readonly property bool whole: (wide ? wideLayout : narrowLayout).status === Loader.Ready
                // Set once the first layout is whole: a layout wanted later (the window made
                // wider or narrower) is made at once.
                property bool firstWhole: false
                onWholeChanged: if (whole) firstWhole = true

                Loader {
                    id: wideLayout
                    anchors.fill: parent
                    asynchronous: !paymentArea.firstWhole
                    active: false
                    visible: status === Loader.Ready && paymentArea.wide
                    sourceComponent: wideComponent
                }
                Loader {
                    id: narrowLayout
                    anchors.fill: parent
                    asynchronous: !paymentArea.firstWhole
                    active: false
                    visible: status === Loader.Ready && !paymentArea.wide
                    sourceComponent: narrowComponent
                }
                // While the page is laid out its width passes through others: a layout begun for
                // one of those is dropped (nothing of it is made before the frames after the
                // first), until the first layout is whole.
                function makeWanted() {
                    if (width <= 0)
                        return
                    const wanted = wide ? wideLayout : narrowLayout
                    const other = wide ? narrowLayout : wideLayout
                    if (!firstWhole)
                        other.active = false
                    wanted.active = true
                }
                onWidthChanged: makeWanted()
                Component.onCompleted: makeWanted()
            }
        }
    }

    Component {
        id: successView

        Column {
            objectName: "successView"
            spacing: 20
            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "check_circle"
                size: 96
                color: screen.theme.primary
            }
            Label {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Zahlung erfolgreich!"
                font.pixelSize: 26
                font.bold: true
                color: screen.theme.onBackground
            }
            Button {
                objectName: "backToOverviewButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Zurück zur Übersicht"
                highlighted: true
                Accessible.onPressAction: clicked()
                onClicked: checkout.backToOverview()
            }
        }
    }

    Component {
        id: errorView

        Column {
            objectName: "errorView"
            spacing: 16
            ErrorOutlineIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 64
                color: screen.theme.error
            }
            Label {
                textFormat: Text.PlainText
                objectName: "errorLabel"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: checkout.errorText
                font.pixelSize: 16
                color: screen.theme.onBackground
            }
            Button {
                objectName: "errorBackButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Zurück"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: checkout.backFromCheckout()
                background: Rectangle {
                    radius: 8
                    color: "transparent"
                    border.color: screen.theme.divider
                }
            }
        }
    }

    Component {
        id: processingView

        Pane {
            objectName: "processingView"
            padding: 32
            Material.elevation: 4
            background: Rectangle { radius: 16; color: screen.theme.cardColor; border.color: screen.theme.cardBorder }
            Column {
                width: parent.width
                spacing: 14
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.visible
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "processingTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Zahlung wird verarbeitet"
                    font.pixelSize: 18
                    font.bold: true
                    color: screen.theme.onSurface
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "processingStatus"
                    visible: checkout.processingStatus !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: checkout.processingStatus
                    font.pixelSize: 14
                    color: screen.theme.onSurface
                }
                Label {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Bitte warten Sie..."
                    font.pixelSize: 13
                    color: "grey"
                }
            }
        }
    }

    Component {
        id: wideComponent

        RowLayout {
            objectName: "wideLayout"
            spacing: 16

            Pane {
                objectName: "actionsColumn"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: (paymentArea.width - 16) * 0.4
                Layout.maximumHeight: paymentArea.height
                implicitHeight: actionsFlick.contentHeight + topPadding + bottomPadding
                padding: 16
                background: Rectangle { radius: 12; color: screen.theme.surface; border.color: screen.theme.cardBorder }

                Flickable {
                    id: actionsFlick
                    anchors.fill: parent
                    clip: true
                    contentWidth: width
                    contentHeight: actionsContent.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    ColumnLayout {
                        id: actionsContent
                        width: actionsFlick.width
                        spacing: 12

                        // A special booking is not paid: only the banner and "Absenden".
                        Rectangle {
                            objectName: "specialBanner"
                            visible: checkout.isSpecialSeat
                            Layout.fillWidth: true
                            implicitHeight: bannerRow.implicitHeight + 24
                            radius: 10
                            color: screen.theme.dark ? "#3A2A4F" : "#F3E5F5"
                            border.color: "#8E24AA"
                            RowLayout {
                                id: bannerRow
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 12
                                MaterialIcon { name: "inventory_2"; size: 28; color: "#8E24AA" }
                                Column {
                                    Layout.fillWidth: true
                                    Label {
                                        textFormat: Text.PlainText
                                        text: "Sonderbuchung"
                                        font.pixelSize: 16
                                        font.bold: true
                                        color: screen.theme.onSurface
                                    }
                                    Label {
                                        textFormat: Text.PlainText
                                        width: parent.width
                                        wrapMode: Text.Wrap
                                        text: "Wird nicht abgerechnet — nur als Warenausgang erfasst."
                                        font.pixelSize: 13
                                        color: screen.theme.onSurface
                                    }
                                }
                            }
                        }

                        Row {
                            visible: !checkout.isSpecialSeat
                            spacing: 4
                            Label {
                                textFormat: Text.PlainText
                                text: "Zahlungsart"
                                font.pixelSize: 16
                                font.bold: true
                                color: screen.theme.onSurface
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "methodRequiredMark"
                                visible: checkout.showMethodHint
                                text: "*"
                                font.pixelSize: 16
                                font.bold: true
                                color: screen.theme.error
                            }
                        }
                        CheckoutPaymentGrid {
                            visible: !checkout.isSpecialSeat
                            Layout.fillWidth: true
                            screenState: checkout
                        }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "methodHint"
                            visible: !checkout.isSpecialSeat && checkout.showMethodHint
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: "Bitte wählen Sie eine Zahlungsart"
                            font.pixelSize: 13
                            color: screen.theme.error
                        }
                        CheckoutSplitSection {
                            visible: !checkout.isSpecialSeat
                            Layout.fillWidth: true
                            screenState: checkout
                        }
                        CheckoutVoucherSection {
                            visible: !checkout.isSpecialSeat && checkout.showVoucherSection
                            Layout.fillWidth: true
                            screenState: checkout
                        }
                        Rectangle {
                            visible: !checkout.isSpecialSeat
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: screen.theme.divider
                        }
                        CheckoutCustomerButton {
                            visible: !checkout.isSpecialSeat
                            Layout.fillWidth: true
                            screenState: checkout
                        }

                        CheckoutActionButtons {
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            screenState: checkout
                        }
                    }
                }
            }

            Pane {
                objectName: "previewCard"
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.maximumHeight: paymentArea.height
                implicitHeight: wideReceipt.contentHeight + topPadding + bottomPadding
                padding: 20
                background: Rectangle { radius: 12; color: screen.theme.surface; border.color: screen.theme.cardBorder }

                CheckoutReceiptPreview {
                    id: wideReceipt
                    anchors.fill: parent
                    previewData: checkout.preview
                }
            }
        }
    }

    Component {
        id: narrowComponent

        ColumnLayout {
            objectName: "narrowLayout"
            spacing: 12

            CheckoutCompactPreview {
                Layout.fillWidth: true
                Layout.fillHeight: true
                previewData: checkout.preview
            }

            ColumnLayout {
                objectName: "bottomPanel"
                Layout.fillWidth: true
                spacing: 10

                CheckoutPaymentGrid {
                    Layout.fillWidth: true
                    screenState: checkout
                }
                CheckoutSplitSection {
                    Layout.fillWidth: true
                    screenState: checkout
                }
                CheckoutVoucherSection {
                    Layout.fillWidth: true
                    screenState: checkout
                }
                CheckoutCustomerButton {
                    Layout.fillWidth: true
                    screenState: checkout
                }
                CheckoutActionButtons {
                    id: narrowActions
                    Layout.fillWidth: true
                    screenState: checkout
                }
            }
        }
    }
}
