import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// Holds the place of a view that comes later (a list of a virtual section, the floor plan, the
// open-tables list): its icon, its title and how many entries it will show.
Item {
    id: standIn

    property string iconName
    property string title
    property string detail
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 8

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: standIn.iconName
            size: 48
            color: standIn.theme.onSurface
            opacity: 0.4
        }
        Label {
            Layout.fillWidth: true
            text: standIn.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 18
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            visible: text !== ""
            text: standIn.detail
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 14
            opacity: 0.7
            wrapMode: Text.Wrap
        }
    }
}
