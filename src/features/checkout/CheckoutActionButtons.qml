import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The buttons that start the payment: "Absenden" on a special-booking seat; elsewhere "Bon drucken"
// over the full width and "QR Code", "A4" and "Senden" below it, all four enabled together.
ColumnLayout {
    id: actions
    objectName: "actionButtons"
    PageActions.marked: true

    required property CheckoutScreenState screenState

    spacing: 10

    // A move from or to the table is on its way or being checked: why nothing is booked, and until
    // when. The buttons below stay tappable and say the same.
    readonly property bool held: actions.screenState.seatHoldText !== ""

    Rectangle {
        objectName: "seatHoldBanner"
        visible: actions.held
        Layout.fillWidth: true
        implicitHeight: holdRow.implicitHeight + 20
        radius: 10
        color: Material.theme === Material.Dark ? "#4A3B1F" : "#FFF3E0"
        border.color: Material.color(Material.Orange, Material.Shade700)
        RowLayout {
            id: holdRow
            anchors.fill: parent
            anchors.margins: 10
            spacing: 10
            MaterialIcon {
                Layout.alignment: Qt.AlignTop
                name: "schedule"
                size: 22
                color: Material.color(Material.Orange, Material.Shade800)
            }
            Label {
                textFormat: Text.PlainText
                objectName: "seatHoldLine"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: actions.screenState.seatHoldText
                font.pixelSize: 14
                font.bold: true
                color: Material.theme === Material.Dark ? "#FFE0B2" : Material.color(Material.Orange, Material.Shade900)
            }
        }
    }

    // The card was charged but the booking failed: the buttons below only repeat the booking.
    Label {
        textFormat: Text.PlainText
        objectName: "heldCardChargeLine"
        visible: actions.screenState.cardChargeHeld
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: actions.screenState.heldCardChargeText
        font.pixelSize: 14
        font.bold: true
        color: Material.color(Material.Orange, Material.Shade800)
    }

    CheckoutActionButton {
        objectName: "submitSpecialButton"
        visible: actions.screenState.isSpecialSeat
        Layout.fillWidth: true
        text: "Absenden"
        iconName: "send"
        fillColour: "#512DA8"
        textColour: "white"
        enabled: actions.screenState.specialSubmitEnabled
        held: actions.held
        onClicked: actions.screenState.processSpecialOrder()
    }

    CheckoutActionButton {
        objectName: "printReceiptButton"
        visible: !actions.screenState.isSpecialSeat
        Layout.fillWidth: true
        text: "Bon drucken"
        iconName: "receipt"
        fillColour: "#2E7D32"
        textColour: "white"
        enabled: actions.screenState.paymentActionsEnabled
        held: actions.held
        onClicked: actions.screenState.processPayment("print")
    }

    RowLayout {
        visible: !actions.screenState.isSpecialSeat
        Layout.fillWidth: true
        spacing: 10
        CheckoutActionButton {
            objectName: "qrButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            outlined: true
            text: "QR Code"
            iconName: "qr_code"
            enabled: actions.screenState.paymentActionsEnabled
            held: actions.held
            onClicked: actions.screenState.processPayment("qr")
        }
        CheckoutActionButton {
            objectName: "a4Button"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            outlined: true
            text: "A4"
            iconName: "description"
            enabled: actions.screenState.paymentActionsEnabled
            held: actions.held
            onClicked: actions.screenState.processPayment("a4-print")
        }
        CheckoutActionButton {
            objectName: "sendButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            outlined: true
            text: "Senden"
            iconName: "share"
            enabled: actions.screenState.paymentActionsEnabled
            held: actions.held
            onClicked: actions.screenState.showSendOptions()
        }
    }
}
