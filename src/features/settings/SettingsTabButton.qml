import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One tab of the settings screen: its icon above its text.
TabButton {
    id: tab

    property string iconName

    implicitHeight: 68
    PageActions.marked: true
    Accessible.onPressAction: clicked()
    contentItem: ColumnLayout {
        spacing: 2
        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: tab.iconName
            size: 24
            color: tab.checked ? tab.Material.accent : tab.Material.foreground
        }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: tab.text
            font.pixelSize: 14
            font.weight: Font.Medium
            color: tab.checked ? tab.Material.accent : tab.Material.foreground
        }
    }
}
