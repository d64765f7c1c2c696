import QtQuick
import Kelvarion.Pos

// "Zahlungen": Viva.com, the ZVT terminals and SumUp, one card each. The settings are loaded
// anew each time the tab comes into view (`setShown`), never by a binding.
SettingsTabPage {
    id: tab

    property RoutePage page

    function setShown(shown: bool) {
        paymentState.setTabShown(shown);
    }

    PaymentSettingsScreenState {
        id: paymentState
        objectName: "paymentState"
        page: tab.page
    }

    VivaPaymentCard { payment: paymentState }
    ZvtPaymentCard { payment: paymentState }
    SumUpPaymentCard { payment: paymentState }
}
