import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// The head of a selection dialog on a faint tint of the primary colour: a title, a muted line
// beneath it and a close button at the right.
Rectangle {
    id: bar

    property string title
    property string subtitle
    property themePalette theme

    signal closeRequested()

    implicitHeight: column.implicitHeight + 32
    color: Qt.rgba(bar.theme.primary.r, bar.theme.primary.g, bar.theme.primary.b, 0.06)

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: closeButton.left
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 20
        spacing: 4
        Label {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: bar.title
            font.pixelSize: 22
            font.bold: true
            elide: Text.ElideRight
        }
        Label {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: bar.subtitle
            font.pixelSize: 14
            opacity: 0.6
        }
    }
    ToolButton {
        id: closeButton
        objectName: "closeDialog"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: "Schließen"
        Accessible.onPressAction: clicked()
        contentItem: MaterialIcon { name: "close"; size: 24; color: bar.theme.onSurface }
        onClicked: bar.closeRequested()
    }
}
