import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// One device switch as its value stands: only a progress indicator while it loads, the error
// while it cannot be read, else the switch.
ColumnLayout {
    id: setting

    property var row: ({ kind: "loading" })
    property string title
    property string subtitle

    signal toggled(bool on)

    Layout.fillWidth: true
    spacing: 4

    BusyIndicator {
        objectName: setting.objectName + "Loading"
        Layout.alignment: Qt.AlignHCenter
        visible: setting.row.kind === "loading"
        running: visible
    }
    Label {
        textFormat: Text.PlainText
        objectName: setting.objectName + "Error"
        Layout.fillWidth: true
        visible: setting.row.kind === "error"
        text: setting.row.errorText ?? ""
        color: "#F44336"
        wrapMode: Text.Wrap
    }
    SettingsSwitchRow {
        objectName: setting.objectName + "Row"
        visible: setting.row.kind === "value"
        title: setting.title
        subtitle: setting.subtitle
        checked: setting.row.on ?? false
        onToggled: on => setting.toggled(on)
    }
}
