pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The full receipt preview of the wide layout: the seat's name, one card per line with its sides
// and note, the net sum, the VAT per rate, the voucher, the amount due and the chosen method.
// It scrolls when it is taller than its space.
Flickable {
    id: preview
    objectName: "receiptPreview"

    required property var previewData

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property color muted: Qt.rgba(theme.onSurface.r, theme.onSurface.g, theme.onSurface.b, 0.6)

    clip: true
    contentWidth: width
    contentHeight: content.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: content
        width: preview.width
        spacing: 10

        Label {
            textFormat: Text.PlainText
            objectName: "previewTitle"
            Layout.fillWidth: true
            text: preview.previewData.title
            font.pixelSize: 22
            font.bold: true
            elide: Text.ElideRight
            color: preview.theme.onSurface
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: preview.theme.divider }

        Repeater {
            model: preview.previewData.lines
            delegate: Rectangle {
                id: lineCard
                required property var modelData
                required property int index
                objectName: "previewLine_" + index
                Layout.fillWidth: true
                implicitHeight: lineColumn.implicitHeight + 20
                radius: 8
                color: preview.theme.cardColor
                border.color: preview.theme.cardBorder

                ColumnLayout {
                    id: lineColumn
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 4

                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            textFormat: Text.PlainText
                            objectName: "lineName"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: lineCard.modelData.name
                            font.pixelSize: 15
                            font.bold: true
                            color: preview.theme.onSurface
                        }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "lineTotal"
                            text: lineCard.modelData.totalText
                            font.pixelSize: 15
                            font.bold: true
                            color: preview.theme.primary
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "lineDetail"
                        text: lineCard.modelData.detailText
                        font.pixelSize: 12
                        color: preview.muted
                    }
                    Repeater {
                        model: lineCard.modelData.sides
                        delegate: RowLayout {
                            id: sideRow
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 6
                            MaterialIcon {
                                objectName: sideRow.modelData.reduction ? "reductionIcon" : "surchargeIcon"
                                name: sideRow.modelData.reduction ? "remove_circle_outline" : "add_circle_outline"
                                size: 16
                                color: sideRow.modelData.reduction ? "#E53935" : preview.muted
                            }
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                elide: Text.ElideRight
                                text: sideRow.modelData.name
                                font.pixelSize: 13
                                color: preview.muted
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "sidePrice"
                                text: sideRow.modelData.priceText
                                font.pixelSize: 13
                                color: preview.muted
                            }
                        }
                    }
                    RowLayout {
                        visible: lineCard.modelData.note !== ""
                        Layout.fillWidth: true
                        spacing: 6
                        MaterialIcon { name: "sticky_note_2"; size: 16; color: preview.muted }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "lineNote"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: lineCard.modelData.note
                            font.pixelSize: 13
                            font.italic: true
                            color: preview.muted
                        }
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: preview.theme.divider }
        CheckoutPreviewRow {
            objectName: "subtotalRow"
            Layout.fillWidth: true
            label: "Zwischensumme:"
            amount: preview.previewData.subtotalText
            colour: preview.theme.onSurface
        }
        Repeater {
            model: preview.previewData.vatRows
            delegate: CheckoutPreviewRow {
                required property var modelData
                objectName: "vatRow"
                Layout.fillWidth: true
                label: modelData.label
                amount: modelData.amountText
                colour: preview.muted
            }
        }
        CheckoutPreviewRow {
            objectName: "voucherRow"
            visible: preview.previewData.hasVoucher
            Layout.fillWidth: true
            label: preview.previewData.voucherLabel
            amount: preview.previewData.voucherText
            colour: "#2E7D32"
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 3; color: preview.theme.divider }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: totalRow.implicitHeight + 24
            radius: 10
            color: Qt.rgba(preview.theme.primary.r, preview.theme.primary.g, preview.theme.primary.b, 0.12)
            CheckoutPreviewRow {
                id: totalRow
                objectName: "totalRow"
                anchors.fill: parent
                anchors.margins: 12
                label: "GESAMT"
                amount: preview.previewData.totalText
                fontSize: 24
                bold: true
                colour: preview.theme.onSurface
            }
        }
        Rectangle {
            visible: preview.previewData.hasPayment
            Layout.fillWidth: true
            implicitHeight: paymentRow.implicitHeight + 20
            radius: 10
            color: preview.theme.cardColor
            border.color: preview.theme.cardBorder
            RowLayout {
                id: paymentRow
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10
                MaterialIcon {
                    name: preview.previewData.paymentIcon ?? ""
                    size: 22
                    color: preview.theme.primary
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "paymentLine"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: preview.previewData.paymentText ?? ""
                    font.pixelSize: 15
                    color: preview.theme.onSurface
                }
            }
        }
    }
}
