import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// One product of the catalogue grid, tinted in its category's colour: the label, a deposit
// badge, the price and the units of it in the cart. A tap adds one unit, a long press asks for
// the quantity.
Rectangle {
    id: tile

    required property string productId
    required property string label
    required property string depositBadge
    required property string priceText
    required property string tileColor
    required property int quantity
    property themePalette theme

    signal tapped(string productId)
    signal longPressed(string productId)

    readonly property color baseColor: tile.tileColor !== "" ? tile.tileColor : tile.theme.primary

    objectName: "productTile_" + productId
    radius: 12
    color: Qt.rgba(baseColor.r, baseColor.g, baseColor.b, 0.08)
    border.width: 1
    border.color: Qt.rgba(baseColor.r, baseColor.g, baseColor.b, 0.3)

    Accessible.role: Accessible.Button
    Accessible.name: tile.label
    Accessible.onPressAction: tile.tapped(tile.productId)

    Label {
        objectName: "tileLabel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -8
        anchors.margins: 10
        textFormat: Text.PlainText
        text: tile.label
        font.pixelSize: 15
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        color: tile.theme.onSurface
    }

    Rectangle {
        objectName: "depositBadge"
        visible: tile.depositBadge !== ""
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 6
        radius: 6
        color: tile.depositBadge === "Retoure" ? "#FB8C00" : "#1E88E5"
        implicitWidth: badgeRow.implicitWidth + 8
        implicitHeight: badgeRow.implicitHeight + 4
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 2
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: tile.depositBadge === "Retoure" ? "undo" : "add"
                size: 11
                color: "white"
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: tile.depositBadge
                font.pixelSize: 10
                font.bold: true
                color: "white"
            }
        }
    }

    Rectangle {
        objectName: "quantityBadge"
        visible: tile.quantity > 0
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 6
        implicitWidth: Math.max(22, quantityLabel.implicitWidth + 10)
        implicitHeight: 22
        radius: 11
        color: tile.theme.primary
        Label {
            id: quantityLabel
            objectName: "quantityLabel"
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: String(tile.quantity)
            font.pixelSize: 11
            font.bold: true
            color: tile.theme.onPrimary
        }
    }

    Label {
        objectName: "tilePrice"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        width: Math.min(implicitWidth, parent.width - 16)
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: tile.priceText
        font.pixelSize: 13
        font.bold: true
        color: tile.theme.primary
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tile.tapped(tile.productId)
        onPressAndHold: tile.longPressed(tile.productId)
    }
}
