import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Gutschein": the code, "Prüfen", and the applied voucher with what it covers and what is left.
ColumnLayout {
    id: section

    required property CheckoutScreenState screenState
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property var details: screenState.voucherDetails

    visible: screenState.showVoucherSection
    // A card already charged is booked as it was taken.
    enabled: !screenState.cardChargeHeld
    spacing: 8

    Label {
        textFormat: Text.PlainText
        text: "Gutschein"
        font.pixelSize: 16
        font.bold: true
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        PlatformTextField {
            objectName: "voucherCodeField"
            Layout.fillWidth: true
            hint: "Code eingeben"
            accessibleName: "Code eingeben"
            text: section.screenState.voucherCodeText
            errorText: section.screenState.voucherError
            input.inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
            onTextEdited: section.screenState.voucherCodeText = text
            onAccepted: section.screenState.validateVoucher()
        }
        Button {
            objectName: "voucherCheckButton"
            Layout.alignment: Qt.AlignTop
            implicitHeight: 56
            enabled: !section.screenState.isValidatingVoucher
            text: "Prüfen"
            Accessible.name: "Prüfen"
            Accessible.onPressAction: clicked()
            onClicked: section.screenState.validateVoucher()
            contentItem: Item {
                implicitWidth: 64
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    visible: section.screenState.isValidatingVoucher
                    running: visible
                }
                Label {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    visible: !section.screenState.isValidatingVoucher
                    text: "Prüfen"
                    font.weight: Font.Medium
                }
            }
        }
    }
    Rectangle {
        objectName: "voucherApplied"
        visible: section.screenState.voucherApplied
        Layout.fillWidth: true
        implicitHeight: applied.implicitHeight + 24
        radius: 10
        color: Qt.rgba(0.26, 0.63, 0.28, section.theme.dark ? 0.2 : 0.1)
        border.color: "#43A047"

        ColumnLayout {
            id: applied
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Code: " + (section.details.code || "")
                    font.bold: true
                    elide: Text.ElideRight
                }
                Button {
                    objectName: "voucherRemove"
                    flat: true
                    text: "Entfernen"
                    Material.foreground: section.theme.error
                    Accessible.onPressAction: clicked()
                    onClicked: section.screenState.clearVoucher()
                }
            }
            Label { textFormat: Text.PlainText; text: "Einlösbar: " + (section.details.redeemable || "") }
            Label {
                textFormat: Text.PlainText
                visible: (section.details.remaining || "").length > 0
                text: "Restguthaben: " + (section.details.remaining || "")
            }
            Label {
                textFormat: Text.PlainText
                visible: (section.details.type || "").length > 0
                text: "Typ: " + (section.details.type || "")
            }
            Label {
                objectName: "voucherAmountDue"
                textFormat: Text.PlainText
                text: "Restbetrag: " + section.screenState.amountDueText
                font.bold: true
            }
        }
    }
}
