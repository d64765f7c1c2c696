pragma ComponentBehavior: Bound
import QtQuick
import Kelvarion.Pos

// The payment methods as chips in a wrapping row, in the backend's order, then "Gutschein".
Flow {
    id: grid
    objectName: "paymentMethodGrid"
    PageActions.marked: true

    required property CheckoutScreenState screenState

    spacing: 8
    // A charged card that is not booked yet fixes the payment choice.
    enabled: !grid.screenState.cardChargeHeld

    Repeater {
        model: grid.screenState.paymentChips
        delegate: CheckoutPaymentChip {
            required property var modelData
            objectName: "paymentChip_" + modelData.id
            label: modelData.name
            iconName: modelData.icon
            selected: modelData.selected
            isDefault: modelData.isDefault
            onClicked: grid.screenState.selectPaymentMethod(modelData.id)
        }
    }

    CheckoutPaymentChip {
        objectName: "voucherChip"
        label: "Gutschein"
        iconName: "card_giftcard"
        selected: grid.screenState.voucherChipSelected
        onClicked: grid.screenState.voucherChipTapped()
    }
}
