pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// Recording an expense of the branch ("/expenses/:branchId"), behind the POS PIN of the staff
// member signed in at the device. The screen keeps its own dark look in either app theme.
Page {
    id: screen
    objectName: "ExpensesScreen"

    property RoutePage page

    readonly property color pageColor: "#121212"
    readonly property color panelColor: "#1E1E1E"
    readonly property color fieldColor: "#2A2A2A"
    readonly property color orange: "#FF9800"
    readonly property color green: "#4CAF50"
    readonly property color blue: "#42A5F5"
    readonly property color faint: Qt.rgba(1, 1, 1, 0.6)

    Material.theme: Material.Dark
    Material.accent: orange
    background: Rectangle { color: screen.pageColor }

    ExpensesScreenState {
        id: expenses
        objectName: "expensesState"
        page: screen.page
    }

    header: ToolBar {
        Material.background: screen.panelColor
        background: Rectangle { color: screen.panelColor }
        RowLayout {
            anchors.fill: parent
            spacing: 8
            ToolButton {
                objectName: "backButton"
                Accessible.name: "Zurück"
                Accessible.onPressAction: clicked()
                contentItem: MaterialIcon { name: "arrow_back"; size: 24; color: "white" }
                onClicked: expenses.goBack()
            }
            MaterialIcon { name: "receipt_long"; size: 24; color: screen.orange }
            Label {
                textFormat: Text.PlainText
                text: "Ausgaben erfassen"
                color: "white"
                font.pixelSize: 20
                font.bold: true
                Layout.fillWidth: true
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column
            x: Math.max(16, (scroller.width - width) / 2)
            y: 24
            width: Math.min(720, scroller.width - 32)
            spacing: 16

            // Always: what these bookings are for.
            Rectangle {
                objectName: "infoPanel"
                Layout.fillWidth: true
                implicitHeight: infoRow.implicitHeight + 32
                radius: 12
                color: Qt.rgba(0.26, 0.65, 0.96, 0.12)
                border.color: Qt.rgba(0.26, 0.65, 0.96, 0.4)
                RowLayout {
                    id: infoRow
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12
                    MaterialIcon { name: "info"; size: 24; color: screen.blue; Layout.alignment: Qt.AlignTop }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            textFormat: Text.PlainText
                            text: "Kassenbuch-Information"
                            color: "white"
                            font.pixelSize: 16
                            font.bold: true
                        }
                        Label {
                            textFormat: Text.PlainText
                            text: "Sonderbuchungen werden nur informativ erfasst und erscheinen nicht im Kassenbuch. Sie dienen zur Dokumentation von Ausgaben."
                            color: screen.faint
                            font.pixelSize: 14
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                }
            }

            // The gate.
            Rectangle {
                objectName: "pinPanel"
                visible: !expenses.isPinVerified
                Layout.fillWidth: true
                implicitHeight: pinColumn.implicitHeight + 64
                radius: 16
                color: screen.panelColor
                ColumnLayout {
                    id: pinColumn
                    x: 32
                    y: 32
                    width: parent.width - 64
                    spacing: 12
                    MaterialIcon { name: "lock"; size: 72; color: screen.orange; Layout.alignment: Qt.AlignHCenter }
                    Label {
                        textFormat: Text.PlainText
                        text: "PIN-Verifizierung erforderlich"
                        color: "white"
                        font.pixelSize: 22
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: "Bitte verifizieren Sie Ihre Identität mit Ihrer POS-PIN, um Ausgaben zu erfassen."
                        color: screen.faint
                        font.pixelSize: 15
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    ExpenseActionButton {
                        objectName: "pinButton"
                        text: "PIN eingeben"
                        iconName: "pin"
                        fill: screen.orange
                        busy: expenses.isLoading
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        onClicked: expenses.showPinDialog()
                    }
                }
            }

            // The form behind the gate.
            ColumnLayout {
                objectName: "expenseForm"
                visible: expenses.isPinVerified
                Layout.fillWidth: true
                spacing: 8

                Rectangle {
                    objectName: "verifiedPanel"
                    Layout.fillWidth: true
                    implicitHeight: verifiedRow.implicitHeight + 24
                    radius: 12
                    color: Qt.rgba(0.30, 0.69, 0.31, 0.15)
                    border.color: Qt.rgba(0.30, 0.69, 0.31, 0.5)
                    RowLayout {
                        id: verifiedRow
                        x: 16
                        y: 12
                        width: parent.width - 32
                        spacing: 12
                        MaterialIcon { name: "check_circle"; size: 28; color: screen.green }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { textFormat: Text.PlainText; text: "PIN verifiziert"; color: screen.green; font.pixelSize: 15; font.bold: true }
                            Label {
                                objectName: "verifiedName"
                                text: expenses.verifiedStaffName
                                textFormat: Text.PlainText
                                color: "white"
                                font.pixelSize: 14
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                        }
                    }
                }

                ExpenseFieldLabel { text: "Kategorie" }
                Flow {
                    objectName: "categoryChips"
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: expenses.categories
                        delegate: AbstractButton {
                            id: chip
                            required property string modelData
                            readonly property bool selected: expenses.selectedCategory === modelData
                            text: modelData
                            implicitHeight: 40
                            implicitWidth: implicitContentWidth + 32
                            Accessible.onPressAction: clicked()
                            background: Rectangle {
                                radius: 20
                                color: chip.selected ? screen.orange : screen.fieldColor
                            }
                            contentItem: Label {
                                textFormat: Text.PlainText
                                text: chip.text
                                color: chip.selected ? "white" : screen.faint
                                font.pixelSize: 14
                                font.bold: chip.selected
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            onClicked: expenses.selectedCategory = modelData
                        }
                    }
                }

                ExpenseFieldLabel { text: "Beschreibung *" }
                ExpenseTextField {
                    objectName: "descriptionField"
                    Layout.fillWidth: true
                    accessibleName: "Beschreibung"
                    hint: "z.B. Mineralwasser 24x0,5l"
                    text: expenses.description
                    errorText: expenses.descriptionError
                    onEdited: text => expenses.description = text
                }

                RowLayout {
                    id: amountRow
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.preferredWidth: (amountRow.width - amountRow.spacing) * 2 / 3
                        Layout.alignment: Qt.AlignTop
                        spacing: 8
                        ExpenseFieldLabel { text: "Betrag *" }
                        ExpenseTextField {
                            objectName: "amountField"
                            Layout.fillWidth: true
                            accessibleName: "Betrag"
                            prefix: "€ "
                            hint: "0,00"
                            large: true
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            text: expenses.amount
                            errorText: expenses.amountError
                            onEdited: text => expenses.amount = text
                        }
                    }
                    ColumnLayout {
                        Layout.preferredWidth: (amountRow.width - amountRow.spacing) / 3
                        Layout.alignment: Qt.AlignTop
                        spacing: 8
                        ExpenseFieldLabel { text: "MwSt." }
                        ComboBox {
                            objectName: "taxRateBox"
                            Layout.fillWidth: true
                            implicitHeight: 64
                            topInset: 0
                            bottomInset: 0
                            Accessible.name: "MwSt."
                            model: expenses.taxRateLabels
                            currentIndex: expenses.taxRateIndex
                            font.pixelSize: 18
                            background: Rectangle { radius: 12; color: screen.fieldColor }
                            onActivated: index => expenses.taxRateIndex = index
                        }
                    }
                }

                ExpenseFieldLabel { text: "Zahlungsart *" }
                BusyIndicator {
                    objectName: "paymentProgress"
                    visible: expenses.paymentMethods.length === 0
                    running: visible
                    Layout.alignment: Qt.AlignHCenter
                }
                RowLayout {
                    id: paymentRow
                    objectName: "paymentButtons"
                    visible: expenses.paymentMethods.length > 0
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: expenses.paymentMethods
                        delegate: AbstractButton {
                            id: method
                            required property var modelData
                            readonly property bool selected: expenses.selectedPaymentMethodId === modelData.id
                            text: modelData.name
                            Layout.fillWidth: true
                            Layout.preferredWidth: (paymentRow.width - paymentRow.spacing * (expenses.paymentMethods.length - 1))
                                                   / expenses.paymentMethods.length
                            implicitHeight: 76
                            Accessible.onPressAction: clicked()
                            background: Rectangle {
                                radius: 12
                                color: method.selected ? screen.orange : screen.fieldColor
                                border.width: method.selected ? 0 : 1
                                border.color: Qt.rgba(1, 1, 1, 0.12)
                            }
                            contentItem: ColumnLayout {
                                spacing: 4
                                MaterialIcon {
                                    name: method.modelData.icon
                                    size: 26
                                    color: method.selected ? "white" : screen.faint
                                    Layout.alignment: Qt.AlignHCenter
                                }
                                Label {
                                    text: method.text
                                    textFormat: Text.PlainText
                                    color: method.selected ? "white" : screen.faint
                                    font.pixelSize: 13
                                    font.bold: method.selected
                                    horizontalAlignment: Text.AlignHCenter
                                    elide: Text.ElideRight
                                    Layout.fillWidth: true
                                }
                            }
                            onClicked: expenses.selectPaymentMethod(modelData.id)
                        }
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "paymentHint"
                    visible: expenses.selectedPaymentMethodId.length === 0
                    text: "Bitte wählen Sie eine Zahlungsart"
                    color: screen.orange
                    font.pixelSize: 13
                }

                ExpenseFieldLabel { text: "Lieferant/Geschäft (optional)" }
                ExpenseTextField {
                    objectName: "supplierField"
                    Layout.fillWidth: true
                    accessibleName: "Lieferant/Geschäft"
                    hint: "z.B. Großmarkt Hansen, Getränke Maier"
                    text: expenses.supplier
                    onEdited: text => expenses.supplier = text
                }

                ExpenseFieldLabel { text: "Rechnungsnummer (optional)" }
                ExpenseTextField {
                    objectName: "invoiceNumberField"
                    Layout.fillWidth: true
                    accessibleName: "Rechnungsnummer"
                    hint: "z.B. RE-2024-1234"
                    text: expenses.invoiceNumber
                    onEdited: text => expenses.invoiceNumber = text
                }

                ExpenseFieldLabel { text: "Notizen (optional)" }
                ExpenseTextField {
                    objectName: "notesField"
                    Layout.fillWidth: true
                    accessibleName: "Notizen"
                    multiLine: true
                    hint: "Zusätzliche Informationen"
                    text: expenses.notes
                    onEdited: text => expenses.notes = text
                }

                ExpenseFieldLabel { text: "Beleg-Foto (optional)" }
                RowLayout {
                    objectName: "photoButtons"
                    visible: !expenses.hasReceiptImage
                    Layout.fillWidth: true
                    spacing: 12
                    Repeater {
                        model: [{ "text": "Foto aufnehmen", "icon": "photo_camera", "camera": true },
                                { "text": "Aus Galerie", "icon": "photo_library", "camera": false }]
                        delegate: AbstractButton {
                            id: photoButton
                            required property var modelData
                            text: modelData.text
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: 88
                            Accessible.onPressAction: clicked()
                            background: Rectangle {
                                radius: 12
                                color: photoButton.down ? Qt.lighter(screen.fieldColor, 1.3) : screen.fieldColor
                                border.width: 1
                                border.color: Qt.rgba(1, 1, 1, 0.12)
                            }
                            contentItem: ColumnLayout {
                                spacing: 6
                                MaterialIcon { name: photoButton.modelData.icon; size: 30; color: screen.orange; Layout.alignment: Qt.AlignHCenter }
                                Label {
                                    textFormat: Text.PlainText
                                    text: photoButton.text
                                    color: "white"
                                    font.pixelSize: 14
                                    Layout.alignment: Qt.AlignHCenter
                                }
                            }
                            onClicked: modelData.camera ? expenses.takePicture() : expenses.pickImage()
                        }
                    }
                }
                ColumnLayout {
                    objectName: "photoPreview"
                    visible: expenses.hasReceiptImage
                    Layout.fillWidth: true
                    spacing: 8
                    ExpenseReceiptImage {
                        id: receipt
                        Layout.fillWidth: true
                        implicitHeight: 320
                        behind: screen.pageColor
                        source: expenses.receiptImageUrl
                        AbstractButton {
                            objectName: "removePhotoButton"
                            anchors.top: parent.top
                            anchors.right: parent.right
                            anchors.margins: 8
                            width: 36
                            height: 36
                            Accessible.name: "Foto entfernen"
                            Accessible.onPressAction: clicked()
                            background: Rectangle { radius: 18; color: "#E53935" }
                            contentItem: MaterialIcon { name: "close"; size: 20; color: "white" }
                            onClicked: expenses.removeImage()
                        }
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 16
                        Button {
                            text: "Neu aufnehmen"
                            flat: true
                            Material.foreground: screen.orange
                            Accessible.onPressAction: clicked()
                            onClicked: expenses.takePicture()
                        }
                        Button {
                            text: "Anderes Bild"
                            flat: true
                            Material.foreground: screen.orange
                            Accessible.onPressAction: clicked()
                            onClicked: expenses.pickImage()
                        }
                    }
                }

                ExpenseActionButton {
                    objectName: "submitButton"
                    text: "Ausgabe erfassen"
                    iconName: "check"
                    fill: screen.green
                    busy: expenses.isLoading
                    busyHidesText: true
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    onClicked: expenses.submitExpense()
                }
            }
        }
    }
}
