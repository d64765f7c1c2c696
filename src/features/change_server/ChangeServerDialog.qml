import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Server-URL ändern": a new address for this till; saving signs the user out.
Pane {
    id: changeServer

    required property ChangeServerDialogState dialog

    implicitWidth: 460
    padding: 24
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: changeServer.Material.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        Label {
            textFormat: Text.PlainText
            text: "Server-URL ändern"
            font.pixelSize: 20
            font.bold: true
            Layout.fillWidth: true
        }
        PlatformTextField {
            id: addressField
            objectName: "serverUrlField"
            label: "Server-URL"
            hint: changeServer.dialog.exampleAddress
            leadingIcon: "dns"
            errorText: changeServer.dialog.errorText
            Layout.fillWidth: true
            Component.onCompleted: {
                text = changeServer.dialog.initialAddress
                input.inputMethodHints = Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            }
            onAccepted: changeServer.dialog.save(addressField.text)
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: noticeRow.implicitHeight + 20
            radius: 10
            color: Qt.rgba(1, 0.6, 0, 0.14)
            RowLayout {
                id: noticeRow
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10
                MaterialIcon { name: "warning"; size: 18; color: "#EF6C00" }
                Label {
                    textFormat: Text.PlainText
                    text: "Sie werden ausgeloggt und müssen sich neu anmelden."
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "cancelButton"
                text: "Abbrechen"
                flat: true
                enabled: !changeServer.dialog.loading
                Accessible.onPressAction: clicked()
                onClicked: changeServer.dialog.cancel()
            }
            Button {
                objectName: "saveButton"
                text: "Speichern"
                highlighted: true
                enabled: !changeServer.dialog.loading
                Accessible.onPressAction: clicked()
                contentItem: Item {
                    implicitWidth: Math.max(saveLabel.implicitWidth, 16)
                    implicitHeight: 20
                    Label {
                        id: saveLabel
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        visible: !changeServer.dialog.loading
                        text: "Speichern"
                        color: AppTheme.themeFor(changeServer.Material.theme === Material.Dark).onPrimary
                        font.bold: true
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: changeServer.dialog.loading
                        running: visible
                        width: 16; height: 16
                        padding: 0
                    }
                }
                onClicked: changeServer.dialog.save(addressField.text)
            }
        }
    }
}
