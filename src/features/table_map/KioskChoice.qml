import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One large choice of the special-bookings start page: an icon in its colour above its text.
ItemDelegate {
    id: choice

    property string iconName
    property color iconColour
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    Layout.fillWidth: true
    Layout.maximumWidth: 400
    Layout.alignment: Qt.AlignHCenter
    implicitHeight: 120
    Accessible.onPressAction: clicked()
    background: Rectangle {
        radius: 16
        color: choice.down ? Qt.rgba(0.5, 0.5, 0.5, 0.15) : choice.theme.cardColor
        border.color: choice.theme.cardBorder
    }
    contentItem: ColumnLayout {
        spacing: 10
        Item { Layout.fillHeight: true }
        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: choice.iconName
            size: 44
            color: choice.iconColour
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: choice.text
            textFormat: Text.PlainText
            color: choice.theme.onSurface
            font.pixelSize: 20
            font.bold: true
        }
        Item { Layout.fillHeight: true }
    }
}
