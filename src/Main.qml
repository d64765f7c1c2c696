import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    title: "Kelvarion POS"
    Material.theme: Material.Light

    Page {
        anchors.fill: parent

        Column {
            anchors.centerIn: parent
            spacing: 12

            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Kelvarion POS"
                font.pixelSize: 32
                font.bold: true
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Kasse wird eingerichtet …"
                font.pixelSize: 16
            }
        }
    }
}
