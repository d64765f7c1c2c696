import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// A switch with its title and subtitle. A tap asks for the other value through `toggled`; the
// switch then shows `checked` again, so a value the screen refuses flips back.
RowLayout {
    id: row

    property string title
    property string subtitle
    property bool checked
    readonly property alias control: toggle

    signal toggled(bool on)

    Layout.fillWidth: true
    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: row.title
            font.pixelSize: 15
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: row.subtitle.length > 0
            text: row.subtitle
            font.pixelSize: 13
            color: "#9E9E9E"
            wrapMode: Text.Wrap
        }
    }

    Switch {
        id: toggle
        objectName: row.objectName.length > 0 ? row.objectName + "Switch" : ""
        checked: row.checked
        Accessible.name: row.title
        Accessible.onPressAction: toggle()
        PageActions.marked: true
        onToggled: {
            row.toggled(checked);
            checked = Qt.binding(() => row.checked);
        }
    }
}
