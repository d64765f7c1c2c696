import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// The green "Hinzufügen" that ends a pick: a cart sign and the label in white, grey while the
// choice may not be confirmed yet.
Button {
    id: button

    objectName: "confirmDialog"
    text: "Hinzufügen"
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
                text: button.text
                color: "white"
                font.pixelSize: 15
                font.bold: true
            }
        }
    }
    background: Rectangle {
        implicitHeight: 44
        radius: 10
        color: button.enabled ? (button.down ? "#388E3C" : "#43A047") : "#9E9E9E"
    }
}
