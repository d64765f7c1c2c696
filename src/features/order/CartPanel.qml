pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// The cart beside the catalogue on wide screens: the total, the lines, and the buttons that act on
// the whole cart.
ColumnLayout {
    id: panel

    required property OrderScreenState order
    property themePalette theme

    objectName: "cartPanel"
    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 14
        spacing: 8
        MaterialIcon { name: "shopping_cart"; size: 24; color: panel.theme.primary }
        Label {
            textFormat: Text.PlainText
            text: "Warenkorb"
            font.pixelSize: 20
            font.bold: true
        }
        // Takes the rest of the row; a long amount shrinks its font instead of widening the panel.
        Label {
            objectName: "cartPanelTotal"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            text: panel.order.cartTotalText
            font.pixelSize: 20
            font.bold: true
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            elide: Text.ElideRight
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: panel.theme.divider }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        Label {
            objectName: "cartEmptyLabel"
            textFormat: Text.PlainText
            visible: !panel.order.hasLines
            anchors.centerIn: parent
            text: "Warenkorb ist leer"
            font.pixelSize: 16
            opacity: 0.6
        }
        // A column of all lines rather than a list view: a view makes its visible lines in the
        // layout pass after the panel is made, all in one frame, while the lines of a repeater
        // are made with the panel, over the frames of its making. A cart is a few dozen lines.
        Flickable {
            id: lineList
            objectName: "cartLineList"
            visible: panel.order.hasLines
            anchors.fill: parent
            anchors.margins: 10
            clip: true
            contentHeight: lineColumn.height
            Column {
                id: lineColumn
                width: lineList.width
                spacing: 8
                Repeater {
                    model: panel.order.cartLines
                    delegate: CartLineCard {
                        width: lineColumn.width
                        theme: panel.theme
                        onMinus: index => panel.order.removeLine(index)
                        onPlus: index => panel.order.increaseLine(index)
                    }
                }
            }
        }
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: panel.theme.divider }

    // "Stornieren", "Splitten", "Umbuchen" in one row and "Absenden" and the pay button below,
    // each row in equal widths.
    Column {
        id: footer
        Layout.fillWidth: true
        Layout.margins: 10
        spacing: 8

        readonly property real thirdWidth: (width - 2 * spacing) / 3
        readonly property real halfWidth: (width - spacing) / 2

        Row {
            spacing: footer.spacing
            CartActionButton {
                objectName: "clearCartButton"
                width: footer.thirdWidth
                theme: panel.theme
                iconName: "delete_outline"
                label: "Stornieren"
                tint: "#E53935"
                enabled: panel.order.hasLines && !panel.order.seatOnHold
                onClicked: panel.order.clearCart()
            }
            CartActionButton {
                objectName: "splitButton"
                width: footer.thirdWidth
                theme: panel.theme
                iconName: "call_split"
                label: "Splitten"
                tint: "#FB8C00"
                enabled: panel.order.hasLines && !panel.order.seatOnHold
                busy: panel.order.runningMove === "split"
                onClicked: panel.order.openSplitDialog()
            }
            CartActionButton {
                objectName: "transferButton"
                width: footer.thirdWidth
                theme: panel.theme
                iconName: "swap_horiz"
                label: "Umbuchen"
                tint: "#1E88E5"
                enabled: panel.order.hasLines && !panel.order.seatOnHold
                busy: panel.order.runningMove === "transfer"
                onClicked: panel.order.openTransferDialog()
            }
        }
        Row {
            spacing: footer.spacing
            CartActionButton {
                objectName: "sendButton"
                width: footer.halfWidth
                theme: panel.theme
                iconName: "send"
                label: "Absenden"
                tint: "#1E88E5"
                enabled: panel.order.canSend
                dimmed: !(enabled && panel.order.hasUnprintedUnits)
                busy: panel.order.isSending
                onClicked: panel.order.sendOrder()
            }
            CartActionButton {
                objectName: "payButton"
                width: footer.halfWidth
                theme: panel.theme
                iconName: panel.order.isSpecialBooking ? "task_alt" : "payments"
                label: panel.order.payLabel
                tint: panel.order.isSpecialBooking ? "#5E35B1" : "#43A047"
                enabled: panel.order.canPay
                dimmed: !enabled
                busy: panel.order.isProcessingPayment || panel.order.seatOnHold
                onClicked: panel.order.pay()
            }
        }
    }
}
