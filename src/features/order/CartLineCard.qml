import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// One cart line: its name with the badges of new and cancelled units, the unit price, minus, the
// quantity and plus, then its sides and its note.
Rectangle {
    id: card

    required property int lineIndex
    required property string name
    required property string productName
    required property string newBadge
    required property string cancelBadge
    required property string priceText
    required property int quantity
    required property var sideGroups
    required property string notes
    // The bottom sheet shows the line's own name, never the catalogue's short label.
    property bool useOwnName: false
    property themePalette theme

    signal minus(int lineIndex)
    signal plus(int lineIndex)

    objectName: "cartLine_" + lineIndex
    implicitHeight: content.implicitHeight + 20
    radius: 10
    color: theme.cardColor
    border.color: theme.cardBorder

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Label {
                        objectName: "cartLineName"
                        textFormat: Text.PlainText
                        width: Math.min(implicitWidth, parent.width)
                        elide: Text.ElideRight
                        text: card.useOwnName ? card.productName : card.name
                        font.pixelSize: 15
                        font.bold: true
                    }
                    Rectangle {
                        visible: card.newBadge !== ""
                        width: newLabel.implicitWidth + 12
                        height: newLabel.implicitHeight + 4
                        radius: height / 2
                        color: "#FB8C00"
                        Label {
                            id: newLabel
                            objectName: "cartLineNewBadge"
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: card.newBadge
                            color: "white"
                            font.pixelSize: 11
                            font.bold: true
                        }
                    }
                    Rectangle {
                        visible: card.cancelBadge !== ""
                        width: cancelLabel.implicitWidth + 12
                        height: cancelLabel.implicitHeight + 4
                        radius: height / 2
                        color: "#E53935"
                        Label {
                            id: cancelLabel
                            objectName: "cartLineCancelBadge"
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: card.cancelBadge
                            color: "white"
                            font.pixelSize: 11
                            font.bold: true
                        }
                    }
                }
                Label {
                    objectName: "cartLinePrice"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.priceText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    opacity: 0.7
                }
            }

            RoundButton {
                objectName: "cartLineMinus"
                implicitWidth: 40
                implicitHeight: 40
                flat: true
                Accessible.name: "Weniger"
                Accessible.onPressAction: clicked()
                contentItem: MaterialIcon { name: "remove"; size: 22; color: "#E53935" }
                onClicked: card.minus(card.lineIndex)
            }
            Label {
                objectName: "cartLineQuantity"
                textFormat: Text.PlainText
                Layout.minimumWidth: 24
                horizontalAlignment: Text.AlignHCenter
                text: String(card.quantity)
                font.pixelSize: 16
                font.bold: true
            }
            RoundButton {
                objectName: "cartLinePlus"
                implicitWidth: 40
                implicitHeight: 40
                flat: true
                Accessible.name: "Mehr"
                Accessible.onPressAction: clicked()
                contentItem: MaterialIcon { name: "add"; size: 22; color: "#43A047" }
                onClicked: card.plus(card.lineIndex)
            }
        }

        CartSideRows {
            visible: card.sideGroups.length > 0
            Layout.fillWidth: true
            groups: card.sideGroups
            theme: card.theme
        }

        Rectangle {
            visible: card.notes !== ""
            Layout.fillWidth: true
            implicitHeight: noteRow.implicitHeight + 12
            radius: 8
            color: Qt.rgba(card.theme.primary.r, card.theme.primary.g, card.theme.primary.b, 0.08)
            RowLayout {
                id: noteRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 8
                spacing: 6
                MaterialIcon { name: "sticky_note_2"; size: 16; color: card.theme.primary }
                Label {
                    objectName: "cartLineNote"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: card.notes
                    wrapMode: Text.Wrap
                    font.italic: true
                    font.pixelSize: 13
                }
            }
        }
    }
}
