pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// Viva.com: the state of the back office's settings (a spinner while they load), the error
// banner or the settings table, the test buttons and the hint of the state.
SettingsCard {
    id: card

    required property PaymentSettingsScreenState payment
    readonly property var info: payment.viva

    objectName: "vivaCard"
    title: "Viva.com"
    iconName: "account_balance_wallet"
    iconColor: "#4CAF50"

    RowLayout {
        spacing: 10
        PaymentStatusChip {
            objectName: "vivaChip"
            text: card.info.chipText
            tint: card.info.chipColour
        }
        BusyIndicator {
            objectName: "vivaLoading"
            visible: card.info.loading
            running: visible
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            padding: 0
        }
    }

    VivaErrorBanner {
        objectName: "vivaErrorBanner"
        visible: card.info.unreachable
        errorText: card.info.errorText
        errorFull: card.info.errorFull
    }

    // The settings table: label column in grey, a divider between two rows.
    Rectangle {
        objectName: "vivaSettingsTable"
        visible: !card.info.unreachable
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight
        radius: 10
        color: "transparent"
        border.color: card.theme.divider
        border.width: 1

        ColumnLayout {
            id: rows
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
            Repeater {
                model: card.info.rows.length
                delegate: ColumnLayout {
                    id: infoRow
                    required property int index
                    readonly property var entry: card.info.rows[index] ?? ({})
                    Layout.fillWidth: true
                    spacing: 0
                    Rectangle {
                        visible: infoRow.index > 0
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: card.theme.divider
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.margins: 12
                        spacing: 8
                        Label {
                            textFormat: Text.PlainText
                            Layout.preferredWidth: 110
                            text: infoRow.entry.label
                            font.pixelSize: 14
                            color: "#9E9E9E"
                        }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "vivaInfoValue"
                            Layout.fillWidth: true
                            text: infoRow.entry.value
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        PaymentActionButton {
            objectName: "vivaTest"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "Test 1,00 €"
            iconName: "credit_card"
            fillColour: "#4CAF50"
            busy: card.info.testing
            enabled: card.info.testEnabled
            onClicked: card.payment.runVivaTest(false)
        }
        PaymentActionButton {
            objectName: "vivaTapToPay"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "Tap to Pay"
            iconName: "contactless"
            outlined: true
            enabled: card.info.tapToPayEnabled
            onClicked: card.payment.runVivaTest(true)
        }
    }

    // The hint of the state: icon and small text in the state's colour.
    Rectangle {
        objectName: "vivaHint"
        visible: !card.info.unreachable
        Layout.fillWidth: true
        implicitHeight: hintRow.implicitHeight + 20
        radius: 10
        color: Qt.rgba(card.info.hintColour.r, card.info.hintColour.g, card.info.hintColour.b, 0.1)
        border.color: Qt.rgba(card.info.hintColour.r, card.info.hintColour.g, card.info.hintColour.b, 0.4)
        border.width: 1
        RowLayout {
            id: hintRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            spacing: 10
            MaterialIcon {
                name: card.info.hintIcon
                size: 20
                color: card.info.hintColour
            }
            Label {
                textFormat: Text.PlainText
                objectName: "vivaHintText"
                Layout.fillWidth: true
                text: card.info.hint
                color: card.info.hintColour
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }
    }
}
