pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The compact receipt preview of the narrow layout: one row per line (no sides or notes), the net
// sum, the VAT per rate, the voucher and the amount due, in one rounded panel that scrolls.
Flickable {
    id: preview
    objectName: "compactReceiptPreview"

    required property var previewData

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property color muted: Qt.rgba(theme.onSurface.r, theme.onSurface.g, theme.onSurface.b, 0.6)

    clip: true
    contentWidth: width
    contentHeight: panel.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    Rectangle {
        id: panel
        width: preview.width
        implicitHeight: content.implicitHeight + 24
        radius: 12
        color: preview.theme.cardColor
        border.color: preview.theme.cardBorder

        ColumnLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 6

            Repeater {
                model: preview.previewData.lines
                delegate: RowLayout {
                    id: line
                    required property var modelData
                    required property int index
                    objectName: "compactLine_" + index
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        textFormat: Text.PlainText
                        text: line.modelData.quantityText
                        font.pixelSize: 14
                        font.bold: true
                        color: preview.theme.onSurface
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        text: line.modelData.name
                        font.pixelSize: 14
                        color: preview.theme.onSurface
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: line.modelData.totalText
                        font.pixelSize: 14
                        color: preview.theme.onSurface
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: preview.theme.divider }
            CheckoutPreviewRow {
                objectName: "compactSubtotalRow"
                Layout.fillWidth: true
                label: "Zwischensumme"
                amount: preview.previewData.subtotalText
                fontSize: 13
                colour: preview.muted
            }
            Repeater {
                model: preview.previewData.vatRows
                delegate: CheckoutPreviewRow {
                    required property var modelData
                    objectName: "compactVatRow"
                    Layout.fillWidth: true
                    label: modelData.compactLabel
                    amount: modelData.amountText
                    fontSize: 13
                    colour: preview.muted
                }
            }
            CheckoutPreviewRow {
                objectName: "compactVoucherRow"
                visible: preview.previewData.hasVoucher
                Layout.fillWidth: true
                label: preview.previewData.voucherLabel
                amount: preview.previewData.voucherText
                fontSize: 13
                colour: "#2E7D32"
            }
            CheckoutPreviewRow {
                objectName: "compactTotalRow"
                Layout.fillWidth: true
                label: "GESAMT"
                amount: preview.previewData.totalText
                fontSize: 20
                bold: true
                colour: preview.theme.onSurface
            }
        }
    }
}
