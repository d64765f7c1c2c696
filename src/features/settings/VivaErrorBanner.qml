import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The Viva.com settings could not be loaded: what that means and, when there is one, the error
// text (cut after 160 characters; resting the pointer on it shows the whole text).
Rectangle {
    id: banner

    property string errorText
    property string errorFull

    readonly property bool dark: Material.theme === Material.Dark
    readonly property color red: "#F44336"

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 24
    radius: 10
    color: Qt.rgba(red.r, red.g, red.b, dark ? 0.16 : 0.08)
    border.color: red
    border.width: 1

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 12
        spacing: 12

        MaterialIcon {
            Layout.alignment: Qt.AlignTop
            name: "cloud_off"
            size: 24
            color: banner.red
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                textFormat: Text.PlainText
                objectName: "vivaErrorTitle"
                Layout.fillWidth: true
                text: "Server nicht erreichbar"
                font.pixelSize: 15
                font.bold: true
                color: banner.dark ? "#EF9A9A" : "#B71C1C"
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Die POS-App konnte die Viva.com Einstellungen nicht laden. Bitte Server-URL und Internetverbindung prüfen."
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Rectangle {
                objectName: "vivaErrorBox"
                visible: banner.errorText.length > 0
                Layout.fillWidth: true
                implicitHeight: errorLabel.implicitHeight + 12
                radius: 6
                color: banner.dark ? Qt.rgba(0, 0, 0, 0.25) : Qt.rgba(1, 1, 1, 0.7)
                Label {
                    id: errorLabel
                    textFormat: Text.PlainText
                    objectName: "vivaErrorText"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 8
                    text: banner.errorText
                    font.family: "monospace"
                    font.pixelSize: 12
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                HoverHandler { id: errorHover }
                // The server's text as it came, never read as markup.
                ToolTip {
                    objectName: "vivaErrorTip"
                    visible: errorHover.hovered
                    delay: 250
                    width: Math.min(implicitWidth, 480)
                    contentItem: Label {
                        textFormat: Text.PlainText
                        text: banner.errorFull
                        color: "white"
                        wrapMode: Text.WrapAnywhere
                    }
                }
            }
        }
    }
}
