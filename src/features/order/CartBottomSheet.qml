pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The cart as a sheet over the narrow order screen: it opens at 70 % of the height and can be
// dragged between 50 % and 95 %; dragged further down, or tapped beside, it closes. It shows the
// lines as they are, so its minus and plus act on the line the user sees, and it stays open
// (with "Warenkorb ist leer") when its last line goes.
Popup {
    id: sheet

    required property OrderScreenState order
    property themePalette theme
    property real fraction: 0.7

    readonly property real screenHeight: parent ? parent.height : 0

    objectName: "cartBottomSheet"
    parent: Overlay.overlay
    modal: true
    dim: true
    padding: 0
    x: 0
    width: parent ? parent.width : 0
    height: screenHeight * fraction
    y: screenHeight - height
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: fraction = 0.7

    background: Rectangle {
        color: sheet.theme.surface
        radius: 16
        Rectangle { // square off the lower corners
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 16
            color: parent.color
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        Item {
            objectName: "sheetGrabHandle"
            Layout.fillWidth: true
            implicitHeight: 28
            Rectangle {
                anchors.centerIn: parent
                width: 40
                height: 4
                radius: 2
                color: sheet.theme.divider
            }
            DragHandler {
                id: drag
                target: null
                xAxis.enabled: false
                property real startFraction: 0.7
                onActiveChanged: {
                    if (active) {
                        startFraction = sheet.fraction
                    } else if (sheet.fraction < 0.5) {
                        sheet.close()
                    }
                }
                onTranslationChanged: {
                    if (!active || sheet.screenHeight <= 0)
                        return
                    const wanted = startFraction - translation.y / sheet.screenHeight
                    sheet.fraction = Math.max(0.3, Math.min(0.95, wanted))
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            spacing: 8
            MaterialIcon { name: "shopping_cart"; size: 22; color: sheet.theme.primary }
            Label {
                textFormat: Text.PlainText
                text: "Warenkorb"
                font.pixelSize: 18
                font.bold: true
            }
            Label {
                objectName: "sheetTotal"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                text: sheet.order.cartTotalText
                font.pixelSize: 18
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                elide: Text.ElideRight
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: sheet.theme.divider }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                textFormat: Text.PlainText
                objectName: "sheetEmptyLabel"
                visible: !sheet.order.hasLines
                anchors.centerIn: parent
                text: "Warenkorb ist leer"
                font.pixelSize: 16
                opacity: 0.6
            }
            ListView {
                id: sheetList
                objectName: "sheetLineList"
                visible: sheet.order.hasLines
                anchors.fill: parent
                anchors.margins: 12
                clip: true
                spacing: 8
                model: sheet.order.cartLines
                delegate: CartLineCard {
                    width: sheetList.width
                    theme: sheet.theme
                    useOwnName: true
                    onMinus: index => sheet.order.removeLine(index)
                    onPlus: index => sheet.order.increaseLine(index)
                }
            }
        }
    }
}
