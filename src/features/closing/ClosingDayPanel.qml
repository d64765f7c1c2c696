pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The live figures of the selected date: whether invoices wait for a closing, the small figures,
// the payment chips, the vouchers sold and redeemed with the cash target, and the button that
// creates the day closing.
Pane {
    id: panel

    required property string dayState
    required property var panelData
    required property bool createEnabled
    // Until when the last day closing of the branch is being checked; empty when it is not.
    required property string heldText
    signal createClicked()

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property bool open: dayState === "data" && panelData.open === true

    ClosingColors { id: colours }

    padding: 16
    background: Rectangle {
        color: panel.theme.surface
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: panel.theme.divider
        }
    }

    contentItem: Item {
        implicitHeight: panel.dayState === "data" ? content.implicitHeight : 96

        BusyIndicator {
            anchors.centerIn: parent
            visible: panel.dayState === "loading"
            running: visible
        }
        Label {
            textFormat: Text.PlainText
            objectName: "dayError"
            anchors.centerIn: parent
            visible: panel.dayState === "error"
            text: "Daten konnten nicht geladen werden"
            color: colours.red
            font.pixelSize: 16
        }

        ColumnLayout {
            id: content
            visible: panel.dayState === "data"
            width: parent.width
            spacing: 14

            RowLayout {
                spacing: 10
                MaterialIcon {
                    name: panel.open ? "receipt_long" : "done_all"
                    size: 28
                    color: panel.open ? colours.green : colours.grey
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "dayStatus"
                    text: panel.panelData.statusText ?? ""
                    font.pixelSize: 20
                    font.bold: true
                    color: panel.open ? panel.theme.onSurface : colours.grey
                }
            }

            RowLayout {
                visible: panel.open
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: panel.panelData.kpis ?? []
                    delegate: Rectangle {
                        id: kpiBox
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: kpi.implicitHeight + 20
                        radius: 10
                        color: colours.tint(colours.forTone(modelData.tone, colours.grey), 0.10)
                        ColumnLayout {
                            id: kpi
                            anchors.centerIn: parent
                            spacing: 2
                            Label {
                                textFormat: Text.PlainText
                                objectName: "kpiValue"
                                Layout.alignment: Qt.AlignHCenter
                                text: kpiBox.modelData.value
                                font.pixelSize: 24
                                font.bold: true
                                color: colours.forTone(kpiBox.modelData.tone, panel.theme.onSurface)
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "kpiLabel"
                                Layout.alignment: Qt.AlignHCenter
                                text: kpiBox.modelData.label
                                font.pixelSize: 13
                                color: colours.grey
                            }
                        }
                    }
                }
            }

            Flow {
                visible: panel.open && (panel.panelData.chips ?? []).length > 0
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: panel.panelData.chips ?? []
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        implicitWidth: chipText.implicitWidth + 24
                        implicitHeight: 32
                        radius: 16
                        color: panel.theme.fieldFill
                        border.color: panel.theme.fieldBorder
                        Label {
                            id: chipText
                            objectName: "paymentChip"
                            anchors.centerIn: parent
                            text: chip.modelData.text
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            color: chip.modelData.negative ? colours.red : panel.theme.onSurface
                        }
                    }
                }
            }

            // Vouchers sold or redeemed, beside each other: the money they moved is no revenue.
            GridLayout {
                objectName: "voucherSections"
                visible: panel.dayState === "data" && (panel.panelData.sections ?? []).length > 0
                Layout.fillWidth: true
                columns: panel.width >= 720 ? 2 : 1
                columnSpacing: 16
                rowSpacing: 8
                Repeater {
                    model: panel.panelData.sections ?? []
                    delegate: ClosingSection {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        sectionData: modelData
                    }
                }
            }

            Button {
                id: createButton
                objectName: "createButton"
                Layout.fillWidth: true
                implicitHeight: 56
                text: panel.panelData.buttonText ?? ""
                enabled: panel.createEnabled
                Material.background: panel.open ? colours.green : panel.theme.fieldFill
                Accessible.description: enabled ? "" : "deaktiviert"
                Accessible.onPressAction: clicked()
                onClicked: panel.createClicked()
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    MaterialIcon {
                        name: panel.open ? "add_task" : "block"
                        size: 22
                        color: createButton.enabled ? "white" : colours.grey
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "createButtonText"
                        text: createButton.text
                        font.pixelSize: 16
                        font.bold: true
                        color: createButton.enabled ? "white" : colours.grey
                    }
                    Item { Layout.fillWidth: true }
                }
            }

            Label {
                objectName: "createHeldText"
                visible: panel.heldText !== ""
                Layout.fillWidth: true
                text: panel.heldText
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 14
                color: colours.orange
            }
        }
    }
}
