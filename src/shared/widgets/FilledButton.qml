import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// A filled button in the theme's primary colour with its contrasting
// label, in both themes (Material's own highlighted label stays white, which vanished on the
// dark theme's white primary).
Button {
    id: button

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    Accessible.onPressAction: clicked()
    contentItem: Label {
        text: button.text
        textFormat: Text.PlainText
        color: button.theme.onPrimary
        font.pixelSize: 15
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 96
        implicitHeight: 44
        radius: 8
        color: button.down ? Qt.darker(button.theme.primary, 1.2) : button.theme.primary
        opacity: button.enabled ? 1 : 0.5
    }
}
