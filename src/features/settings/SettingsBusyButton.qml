import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// A button that, while its operation runs, reads `busyText` beside a small progress indicator.
Button {
    id: button

    property bool busy: false
    property string busyText
    property string iconName
    property color tint: "transparent"

    Material.background: tint
    PageActions.marked: true
    Accessible.description: enabled ? "" : "deaktiviert"
    Accessible.onPressAction: clicked()
    contentItem: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        BusyIndicator {
            visible: button.busy
            running: visible
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            padding: 0
        }
        MaterialIcon {
            visible: !button.busy && button.iconName.length > 0
            name: button.iconName
            size: 20
            color: label.color
        }
        Label {
            id: label
            textFormat: Text.PlainText
            objectName: "buttonLabel"
            text: button.busy && button.busyText.length > 0 ? button.busyText : button.text
            font.pixelSize: 15
            font.weight: Font.Medium
            color: button.tint.a > 0 ? "white" : button.Material.foreground
            opacity: button.enabled ? 1 : 0.5
        }
        Item { Layout.fillWidth: true }
    }
}
