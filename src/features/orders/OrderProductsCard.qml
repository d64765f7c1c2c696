pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The wide layout's left card: the order's lines under a header whose back arrow returns to the
// list; "Keine Produkte" for an order without lines.
Rectangle {
    id: card

    required property var detail
    signal backClicked()

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property var lines: detail.items ?? []

    OrderColors { id: colours }

    color: theme.cardColor
    border.color: theme.cardBorder
    radius: theme.cardRadius

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            IconToolButton {
                objectName: "productsBack"
                iconName: "arrow_back"
                iconColour: card.theme.onSurface
                tip: "Zurück zur Liste"
                onClicked: card.backClicked()
            }
            MaterialIcon {
                name: "shopping_cart"
                size: 22
                color: colours.blue
            }
            Label {
                Layout.fillWidth: true
                text: "Produkte"
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.bold: true
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: card.theme.divider
        }

        ListView {
            id: lineList
            objectName: "productList"
            visible: card.lines.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 8
            clip: true
            spacing: 12
            model: card.lines
            ScrollBar.vertical: ScrollBar {}
            delegate: OrderItemRow {
                required property var modelData
                width: lineList.width
                line: modelData
            }
        }

        Item {
            visible: card.lines.length === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 8
                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "shopping_cart"
                    size: 56
                    color: colours.grey
                }
                Label {
                    objectName: "noProducts"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Keine Produkte"
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    color: colours.grey
                }
            }
        }
    }
}
