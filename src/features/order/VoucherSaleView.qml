pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The voucher seat's page: a warning when articles were booked on the seat by mistake, the form
// that sells a value or percentage voucher, and the code of the voucher sold last.
Page {
    id: view

    required property OrderScreenState order
    required property themePalette theme
    readonly property VoucherSaleState sale: order.voucherSale
    readonly property string soldCode: sale.lastVoucherCode

    // A new code scrolls into view once its card has its place: the layout places the card only
    // after this change, so the scroll waits for the content to have grown around it.
    property bool codeToReveal: false
    onSoldCodeChanged: {
        codeToReveal = soldCode.length > 0
        Qt.callLater(revealCode)
    }
    function revealCode() {
        // Placed: below the form (never at the top) and inside the grown content.
        if (!codeToReveal || resultCard.y <= 0 || scroller.contentHeight < column.y + resultCard.y + resultCard.height)
            return
        codeToReveal = false
        scroller.contentY = Math.max(0, Math.min(scroller.contentHeight - scroller.height,
                                                 column.y + resultCard.y + resultCard.height + 24 - scroller.height))
    }

    background: Rectangle { color: view.theme.pageBackground }

    header: ToolBar {
        Material.background: view.theme.surface
        Material.foreground: view.theme.onSurface
        RowLayout {
            anchors.fill: parent
            spacing: 4
            ToolButton {
                objectName: "voucherBackButton"
                Accessible.name: "Zurück"
                Accessible.onPressAction: clicked()
                onClicked: view.order.backToMap()
                contentItem: MaterialIcon { name: "arrow_back"; size: 24; color: view.theme.onSurface }
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Gutscheinverkauf"
                font.pixelSize: 20
                font.weight: Font.Medium
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onContentHeightChanged: Qt.callLater(view.revealCode)

        ColumnLayout {
            id: column
            width: Math.min(scroller.width - 32, 760)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 16

            // Articles booked on the voucher seat by mistake.
            Rectangle {
                objectName: "voucherCartWarning"
                visible: view.order.hasLines
                Layout.fillWidth: true
                implicitHeight: warningRow.implicitHeight + 32
                radius: 12
                color: Qt.rgba(1, 0.6, 0, view.theme.dark ? 0.18 : 0.12)
                border.color: "#FB8C00"

                RowLayout {
                    id: warningRow
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    MaterialIcon { name: "warning_amber"; size: 28; color: "#FB8C00" }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: "Fehlerhafter Warenkorb erkannt"
                            font.bold: true
                            color: view.theme.dark ? "#FFB74D" : "#E65100"
                        }
                        Label {
                            objectName: "voucherCartWarningText"
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: view.order.cartLines.count + " Artikel wurden versehentlich auf den Gutscheinverkauf gebucht. Bitte zurücksetzen."
                        }
                    }
                    Button {
                        objectName: "voucherResetButton"
                        text: "Zurücksetzen"
                        Material.background: "#FB8C00"
                        Material.foreground: "white"
                        onClicked: view.order.resetVoucherCart()
                    }
                }
            }

            // Heading.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: headingRow.implicitHeight + 40
                radius: 16
                color: view.theme.cardColor
                border.color: view.theme.cardBorder
                RowLayout {
                    id: headingRow
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 16
                    MaterialIcon { name: "card_giftcard"; size: 40; color: view.theme.primary }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            textFormat: Text.PlainText
                            text: "Gutschein ausstellen"
                            font.pixelSize: 22
                            font.bold: true
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: "Verkaufe Wert- oder Prozentgutscheine direkt mit Belegdruck."
                            opacity: 0.75
                        }
                    }
                }
            }

            // The form.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: form.implicitHeight + 40
                radius: 16
                color: view.theme.cardColor
                border.color: view.theme.cardBorder

                ColumnLayout {
                    id: form
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    spacing: 14

                    Label { textFormat: Text.PlainText; text: "Typ"; font.weight: Font.Medium }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        VoucherChoiceChip {
                            objectName: "voucherTypeValue"
                            theme: view.theme
                            label: "Wertgutschein"
                            selected: view.sale.voucherType === "value"
                            onClicked: view.sale.voucherType = "value"
                        }
                        VoucherChoiceChip {
                            objectName: "voucherTypePercentage"
                            theme: view.theme
                            label: "Prozent"
                            selected: view.sale.voucherType === "percentage"
                            onClicked: view.sale.voucherType = "percentage"
                        }
                    }

                    PlatformTextField {
                        objectName: "voucherAmountField"
                        Layout.fillWidth: true
                        label: view.sale.amountLabel
                        hint: view.sale.amountHint
                        radius: 12
                        fillColor: view.theme.fieldFill
                        text: view.sale.amountText
                        input.inputMethodHints: Qt.ImhFormattedNumbersOnly
                        onTextEdited: view.sale.amountText = text
                    }
                    PlatformTextField {
                        objectName: "voucherNameField"
                        Layout.fillWidth: true
                        label: "Empfänger (optional)"
                        hint: "z.B. Anna Beispiel"
                        radius: 12
                        fillColor: view.theme.fieldFill
                        text: view.sale.customerName
                        onTextEdited: view.sale.customerName = text
                    }
                    PlatformTextField {
                        objectName: "voucherEmailField"
                        Layout.fillWidth: true
                        label: "E-Mail (optional)"
                        hint: "z.B. anna@beispiel.de"
                        radius: 12
                        fillColor: view.theme.fieldFill
                        text: view.sale.customerEmail
                        onTextEdited: view.sale.customerEmail = text
                    }

                    Label { textFormat: Text.PlainText; text: "Zahlungsart"; font.weight: Font.Medium }
                    BusyIndicator {
                        objectName: "voucherMethodsProgress"
                        visible: view.sale.isLoadingPaymentMethods
                        running: visible
                        implicitWidth: 32
                        implicitHeight: 32
                    }
                    Flow {
                        objectName: "voucherMethods"
                        visible: !view.sale.isLoadingPaymentMethods
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: view.sale.paymentMethods
                            VoucherChoiceChip {
                                required property var modelData
                                theme: view.theme
                                label: modelData.name
                                selected: modelData.id === view.sale.selectedPaymentMethodId
                                onClicked: view.sale.selectPaymentMethod(modelData.id)
                            }
                        }
                    }

                    Button {
                        id: sellButton
                        objectName: "voucherSellButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        implicitHeight: 56
                        enabled: !view.sale.isSellingVoucher
                        text: view.sale.isSellingVoucher ? "Verkauf läuft..." : "Gutschein verkaufen"
                        Accessible.name: text
                        Material.background: "#43A047"
                        Material.foreground: "white"
                        onClicked: view.sale.sell()
                        contentItem: Row {
                            spacing: 10
                            Item {
                                width: (sellButton.availableWidth - sellIcon.width - sellLabel.implicitWidth - 10) / 2
                                height: 1
                            }
                            BusyIndicator {
                                id: sellIcon
                                visible: view.sale.isSellingVoucher
                                running: visible
                                width: visible ? 22 : 0
                                height: 22
                                anchors.verticalCenter: parent.verticalCenter
                                Material.accent: "white"
                            }
                            MaterialIcon {
                                visible: !view.sale.isSellingVoucher
                                name: "redeem"
                                size: 22
                                color: "white"
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                id: sellLabel
                                textFormat: Text.PlainText
                                text: sellButton.text
                                color: "white"
                                font.pixelSize: 16
                                font.weight: Font.Medium
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }

            // The code of the voucher sold last.
            Rectangle {
                id: resultCard
                objectName: "voucherResult"
                visible: view.sale.lastVoucherCode.length > 0
                Layout.fillWidth: true
                implicitHeight: resultColumn.implicitHeight + 40
                radius: 16
                color: Qt.rgba(0.26, 0.63, 0.28, view.theme.dark ? 0.2 : 0.1)
                border.color: "#43A047"
                onYChanged: Qt.callLater(view.revealCode)

                ColumnLayout {
                    id: resultColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    spacing: 10
                    Label { textFormat: Text.PlainText; text: "Gutschein-Code"; font.weight: Font.Medium }
                    TextEdit {
                        objectName: "voucherCode"
                        textFormat: TextEdit.PlainText
                        Layout.fillWidth: true
                        readOnly: true
                        selectByMouse: true
                        text: view.sale.lastVoucherCode
                        font.pixelSize: 32
                        font.bold: true
                        font.letterSpacing: 4
                        color: view.theme.onSurface
                        wrapMode: TextEdit.WrapAnywhere
                    }
                    Button {
                        objectName: "voucherCopyButton"
                        text: "Kopieren"
                        onClicked: view.sale.copyCode()
                    }
                }
            }
        }
    }
}
