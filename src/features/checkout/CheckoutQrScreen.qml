import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// After a payment with the output "QR Code": the companion app's receipt link as a QR code and as
// text, to copy or share, and "Fertig" back to the table map. Without a receipt portal there is no
// link to show: a notice says so instead.
Page {
    id: screen
    objectName: "CheckoutQrScreen"

    property RoutePage page
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property color muted: Qt.rgba(theme.onSurface.r, theme.onSurface.g, theme.onSurface.b, 0.6)

    background: Rectangle { color: screen.theme.pageBackground }

    CheckoutQrScreenState {
        id: qr
        objectName: "checkoutQrState"
        page: screen.page
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds

        Pane {
            id: card
            objectName: "qrCard"
            anchors.centerIn: parent
            width: Math.min(screen.width - 32, 460)
            padding: 28
            Material.elevation: 4
            background: Rectangle { radius: 16; color: screen.theme.cardColor; border.color: screen.theme.cardBorder }

            ColumnLayout {
                width: parent.width
                spacing: 16

                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: "Zahlung abgeschlossen"
                    font.pixelSize: 24
                    font.bold: true
                    color: screen.theme.primary
                }
                QrCodeItem {
                    objectName: "qrCode"
                    visible: qr.hasPortal
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 240
                    Layout.preferredHeight: 240
                    quietZone: 10
                    text: qr.link
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "invoiceTitle"
                    Layout.alignment: Qt.AlignHCenter
                    text: qr.invoiceTitle
                    font.pixelSize: 17
                    font.bold: true
                    color: screen.theme.onSurface
                }
                Pane {
                    id: noPortal
                    objectName: "noPortalNotice"
                    visible: !qr.hasPortal
                    Layout.fillWidth: true
                    padding: 14
                    readonly property color warning: Material.color(Material.Orange, Material.Shade800)
                    background: Rectangle {
                        radius: 10
                        color: Qt.rgba(noPortal.warning.r, noPortal.warning.g, noPortal.warning.b, 0.12)
                        border.color: noPortal.warning
                    }
                    ColumnLayout {
                        width: parent.width
                        spacing: 6
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: "Kein Belegportal eingerichtet"
                            font.pixelSize: 16
                            font.bold: true
                            color: screen.theme.onSurface
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: "Ohne Belegportal gibt es keinen QR-Code zum digitalen Beleg. Die Zahlung ist gebucht; den Beleg bei Bedarf unter „Rechnungen“ drucken."
                            font.pixelSize: 13
                            color: screen.muted
                        }
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    visible: qr.hasPortal
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Scanne den QR-Code mit der KELVARION Community App"
                    font.pixelSize: 13
                    color: screen.muted
                }
                TextEdit {
                    objectName: "linkText"
                    visible: qr.hasPortal
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    text: qr.link
                    font.pixelSize: 11
                    color: screen.muted
                }
                RowLayout {
                    visible: qr.hasPortal
                    Layout.fillWidth: true
                    spacing: 10
                    CheckoutActionButton {
                        objectName: "copyLinkButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        outlined: true
                        text: "Link kopieren"
                        iconName: "content_copy"
                        onClicked: qr.copyLink()
                    }
                    CheckoutActionButton {
                        objectName: "shareLinkButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        outlined: true
                        text: "Link teilen"
                        iconName: "share"
                        onClicked: qr.shareLink()
                    }
                }
                Button {
                    objectName: "doneButton"
                    Layout.fillWidth: true
                    text: "Fertig"
                    highlighted: true
                    Accessible.onPressAction: clicked()
                    onClicked: qr.done()
                }
            }
        }
    }
}
