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
        AddButton {
            enabled: footer.canConfirm
            Layout.fillWidth: true
            Layout.fillHeight: true
            onClicked: footer.confirmRequested()
        }
    }
}
