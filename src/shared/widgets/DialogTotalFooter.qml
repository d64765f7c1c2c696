import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The foot of a selection dialog: the framed running total, "Abbrechen" and the green
// "Hinzufügen", which is enabled only while the choice may be confirmed.
Item {
    id: footer

    property string totalText
    property bool canConfirm: true

    signal cancelRequested()
    signal confirmRequested()

    implicitHeight: 76

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Rectangle {
            Layout.fillHeight: true
            implicitWidth: totalLabel.implicitWidth + 28
            radius: 10
            color: "transparent"
            border.color: footer.Material.hintTextColor
            Label {
                id: totalLabel
                objectName: "dialogTotal"
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: footer.totalText
                font.pixelSize: 18
                font.bold: true
            }
        }
        Button {
            objectName: "cancelDialog"
            text: "Abbrechen"
            flat: true
            Layout.fillHeight: true
            Accessible.onPressAction: clicked()
            background: Rectangle {
                radius: 10
                color: "transparent"
                border.color: footer.Material.hintTextColor
            }
            onClicked: footer.cancelRequested()
        }
        Button {
            id: confirmButton
            objectName: "confirmDialog"
            text: "Hinzufügen"
            enabled: footer.canConfirm
            Layout.fillWidth: true
            Layout.fillHeight: true
            Accessible.description: enabled ? "" : "deaktiviert"
            Accessible.onPressAction: clicked()
            contentItem: Item {
                implicitWidth: confirmRow.implicitWidth
                implicitHeight: confirmRow.implicitHeight
                Row {
                    id: confirmRow
                    spacing: 8
                    anchors.centerIn: parent
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "add_shopping_cart"
                        size: 20
                        color: "white"
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: "Hinzufügen"
                        color: "white"
                        font.pixelSize: 15
                        font.bold: true
                    }
                }
            }
            background: Rectangle {
                radius: 10
                color: confirmButton.enabled ? "#43A047" : "#9E9E9E"
            }
            onClicked: footer.confirmRequested()
        }
    }
}
