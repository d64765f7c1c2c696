pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Split-Zahlung": the switch and, while it is on, one row per part (method, amount, "50%",
// remove), "Zahlung hinzufügen", what is still open and the amount due.
ColumnLayout {
    id: section

    required property CheckoutScreenState screenState
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    spacing: 8
    // A card already charged is booked as it was taken.
    enabled: !screenState.cardChargeHeld

    Switch {
        objectName: "splitSwitch"
        Layout.fillWidth: true
        text: "Split-Zahlung"
        checked: section.screenState.isSplitPayment
        Accessible.onPressAction: toggle()
        onToggled: section.screenState.setSplitPaymentOn(checked)
    }

    Rectangle {
        objectName: "splitEditor"
        visible: section.screenState.isSplitPayment
        Layout.fillWidth: true
        implicitHeight: editor.implicitHeight + 24
        radius: 10
        color: "transparent"
        border.color: section.theme.divider

        ColumnLayout {
            id: editor
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 8

            Repeater {
                model: section.screenState.splitRows
                RowLayout {
                    id: splitRow
                    required property int index
                    required property string methodId
                    required property string amountText

                    Layout.fillWidth: true
                    spacing: 6

                    ComboBox {
                        objectName: "splitMethod"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        model: section.screenState.splitMethodChoices
                        textRole: "name"
                        valueRole: "id"
                        displayText: currentIndex < 0 ? "Zahlungsart" : currentText
                        // Also once the list has arrived: a part made before keeps its method.
                        currentIndex: count > 0 ? indexOfValue(splitRow.methodId) : -1
                        Accessible.name: "Zahlungsart"
                        onActivated: section.screenState.setSplitMethod(splitRow.index, currentValue)
                    }
                    TextField {
                        id: amountField
                        objectName: "splitAmount"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        placeholderText: "Betrag"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        Accessible.name: "Betrag"
                        Component.onCompleted: text = splitRow.amountText
                        onTextEdited: section.screenState.setSplitAmountText(splitRow.index, text)
                        // While typing the field keeps what was typed; the formatted amount comes
                        // back when editing ends, and at once for changes made elsewhere ("50%").
                        onEditingFinished: text = splitRow.amountText
                        Connections {
                            target: splitRow
                            function onAmountTextChanged() {
                                if (!amountField.activeFocus)
                                    amountField.text = splitRow.amountText
                            }
                        }
                    }
                    Button {
                        objectName: "splitHalf"
                        text: "50%"
                        flat: true
                        Accessible.onPressAction: clicked()
                        onClicked: {
                            amountField.focus = false
                            section.screenState.halfSplit(splitRow.index)
                        }
                    }
                    ToolButton {
                        objectName: "splitRemove"
                        enabled: section.screenState.splitRows.count > 1
                        Accessible.name: "Entfernen"
                        Accessible.onPressAction: clicked()
                        onClicked: section.screenState.removeSplit(splitRow.index)
                        contentItem: MaterialIcon {
                            name: "delete_outline"
                            size: 22
                            color: section.theme.error
                            opacity: parent.enabled ? 1 : 0.35
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Button {
                    objectName: "splitAdd"
                    flat: true
                    text: "Zahlung hinzufügen"
                    Accessible.onPressAction: clicked()
                    onClicked: section.screenState.addSplit()
                    contentItem: Row {
                        spacing: 6
                        MaterialIcon { name: "add"; size: 20; color: section.theme.primary; anchors.verticalCenter: parent.verticalCenter }
                        Label {
                            textFormat: Text.PlainText
                            text: "Zahlung hinzufügen"
                            color: section.theme.primary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "splitRest"
                    textFormat: Text.PlainText
                    text: "Rest: " + section.screenState.splitRestText
                    font.bold: true
                    color: section.screenState.splitRestIsZero ? section.theme.primary : section.theme.error
                }
            }
            Label {
                objectName: "splitTotal"
                textFormat: Text.PlainText
                text: "Gesamt: " + section.screenState.amountDueText
                opacity: 0.8
            }
        }
    }
}
