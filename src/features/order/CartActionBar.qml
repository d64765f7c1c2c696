import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// The cart on narrow screens: a summary row that opens the cart sheet, and the cart's buttons
// (in kiosk mode only the pay button). The order screen hides it while the search field has the
// focus.
ColumnLayout {
    id: bar

    required property OrderScreenState order
    property themePalette theme

    signal openSheet()

    readonly property color greyText: theme.dark ? "#757575" : "#9E9E9E"

    objectName: "cartActionBar"
    PageActions.marked: true
    spacing: 6

    ItemDelegate {
        objectName: "cartSummaryRow"
        Layout.fillWidth: true
        implicitHeight: 48
        enabled: bar.order.hasLines
        Accessible.name: "Warenkorb"
        Accessible.onPressAction: clicked()
        onClicked: bar.openSheet()
        contentItem: RowLayout {
            spacing: 8
            MaterialIcon {
                name: "shopping_cart"
                size: 22
                color: bar.order.hasLines ? bar.theme.primary : bar.greyText
            }
            Label {
                textFormat: Text.PlainText
                text: "Warenkorb"
                font.pixelSize: 16
                font.bold: true
                color: bar.order.hasLines ? bar.theme.onSurface : bar.greyText
            }
            Rectangle {
                objectName: "cartCountBadge"
                visible: bar.order.hasLines
                implicitWidth: Math.max(22, countLabel.implicitWidth + 10)
                implicitHeight: 22
                radius: 11
                color: bar.theme.primary
                Label {
                    id: countLabel
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: String(bar.order.cartItemCount)
                    color: bar.theme.onPrimary
                    font.pixelSize: 12
                    font.bold: true
                }
            }
            Label {
                objectName: "cartBarTotal"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                text: bar.order.cartTotalText
                font.family: "DejaVu Sans Mono"
                font.pixelSize: 16
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                elide: Text.ElideRight
                color: bar.order.hasLines ? bar.theme.onSurface : bar.greyText
            }
            MaterialIcon {
                name: "expand_less"
                size: 22
                color: bar.order.hasLines ? bar.theme.onSurface : bar.greyText
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.bottomMargin: 10
        spacing: 8

        CartActionButton {
            objectName: "splitButton"
            visible: !bar.order.isKioskMode
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            compact: true
            theme: bar.theme
            iconName: "call_split"
            label: "Splitten"
            tint: "#FB8C00"
            enabled: bar.order.hasLines && !bar.order.seatOnHold
            busy: bar.order.runningMove === "split"
            onClicked: bar.order.openSplitDialog()
        }
        CartActionButton {
            objectName: "transferButton"
            visible: !bar.order.isKioskMode
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            compact: true
            theme: bar.theme
            iconName: "swap_horiz"
            label: "Umbuchen"
            tint: "#1E88E5"
            enabled: bar.order.hasLines && !bar.order.seatOnHold
            busy: bar.order.runningMove === "transfer"
            onClicked: bar.order.openTransferDialog()
        }
        CartActionButton {
            objectName: "clearCartButton"
            visible: !bar.order.isKioskMode
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            compact: true
            theme: bar.theme
            iconName: "delete_outline"
            label: "Stornieren"
            tint: "#E53935"
            enabled: bar.order.hasLines && !bar.order.seatOnHold
            onClicked: bar.order.clearCart()
        }
        CartActionButton {
            objectName: "sendButton"
            visible: !bar.order.isKioskMode
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            compact: true
            theme: bar.theme
            iconName: "send"
            label: "Absenden"
            tint: "#1E88E5"
            enabled: bar.order.canSend
            dimmed: !(enabled && bar.order.hasUnprintedUnits)
            busy: bar.order.isSending
                onClicked: bar.order.sendOrder()
        }
        CartActionButton {
            objectName: "payButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            compact: true
            theme: bar.theme
            iconName: bar.order.isSpecialBooking ? "task_alt" : "payments"
            label: bar.order.payLabel
            tint: bar.order.isSpecialBooking ? "#5E35B1" : "#43A047"
            enabled: bar.order.canPay
            dimmed: !enabled
            busy: bar.order.isProcessingPayment || bar.order.seatOnHold
            onClicked: bar.order.pay()
        }
    }
}
