pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Aktive Mitarbeiter (<n>)": this device ("Du", "Dieses Gerät"), a divider, then one row per
// other device at the seat, and "OK".
Pane {
    id: clientsDialog

    required property OtherClientsDialogState dialog
    readonly property color blue: Material.theme === Material.Dark ? "#64B5F6" : "#1E88E5"
    readonly property color green: Material.theme === Material.Dark ? "#81C784" : "#43A047"

    implicitWidth: 300
    padding: 20
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: clientsDialog.Material.dialogColor
    }

    component PersonRow: RowLayout {
        id: row
        property string title
        property string subtitle
        property color tint
        spacing: 12
        Layout.fillWidth: true
        Rectangle {
            implicitWidth: 36
            implicitHeight: 36
            radius: 18
            color: row.tint
            MaterialIcon {
                anchors.centerIn: parent
                name: "person"
                size: 20
                color: "white"
            }
        }
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                text: row.title
                font.pixelSize: 15
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                textFormat: Text.PlainText
                text: row.subtitle
                font.pixelSize: 13
                opacity: 0.7
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            spacing: 8
            MaterialIcon {
                name: "people"
                size: 24
                color: clientsDialog.blue
            }
            Label {
                textFormat: Text.PlainText
                objectName: "otherClientsTitle"
                text: clientsDialog.dialog.title
                font.pixelSize: 18
                font.bold: true
                Layout.fillWidth: true
            }
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            PersonRow {
                objectName: "thisDeviceRow"
                title: "Du"
                subtitle: clientsDialog.dialog.myName
                tint: clientsDialog.green
            }
            Rectangle {
                implicitWidth: deviceChip.implicitWidth + 12
                implicitHeight: 22
                radius: 11
                color: Qt.rgba(clientsDialog.green.r, clientsDialog.green.g, clientsDialog.green.b, 0.18)
                Label {
                    id: deviceChip
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: "Dieses Gerät"
                    font.pixelSize: 11
                    color: clientsDialog.green
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: clientsDialog.Material.dividerColor
        }

        Repeater {
            model: clientsDialog.dialog.otherNames
            delegate: PersonRow {
                required property string modelData
                objectName: "otherClientRow"
                title: modelData
                subtitle: "Anderes Gerät"
                tint: clientsDialog.blue
            }
        }

        Button {
            objectName: "otherClientsOk"
            text: "OK"
            flat: true
            Layout.alignment: Qt.AlignRight
            Accessible.onPressAction: clicked()
            onClicked: clientsDialog.dialog.confirm()
        }
    }
}
