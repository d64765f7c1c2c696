import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// A full-width filled button of the expenses screen, 56 pixels high: an icon and its text, or a
// small progress indicator while `busy` (`busyHidesText` shows the indicator alone).
Button {
    id: button

    property string iconName
    property color fill: "#FF9800"
    property bool busy: false
    property bool busyHidesText: false

    implicitHeight: 56
    enabled: !busy
    Accessible.onPressAction: clicked()
    Accessible.description: enabled ? "" : "deaktiviert"

    background: Rectangle {
        radius: 12
        color: button.enabled ? (button.down ? Qt.darker(button.fill, 1.2) : button.fill) : Qt.rgba(1, 1, 1, 0.12)
    }
    contentItem: Item {
        implicitHeight: 24
        RowLayout {
            anchors.centerIn: parent
            spacing: 10
            BusyIndicator {
                objectName: "buttonProgress"
                visible: button.busy
                running: button.busy
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                padding: 0
            }
            MaterialIcon {
                visible: !button.busy && button.iconName.length > 0
                name: button.iconName
                size: 22
                color: "white"
            }
            Label {
                textFormat: Text.PlainText
                visible: !(button.busy && button.busyHidesText)
                text: button.text
                color: button.enabled ? "white" : Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: 16
                font.bold: true
            }
        }
    }
}
