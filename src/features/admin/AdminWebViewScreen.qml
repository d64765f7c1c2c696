import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The admin panel launcher: the administration opens in the system's browser; this page shows
// progress meanwhile and closes itself afterwards.
Page {
    id: screen
    property RoutePage page

    AdminLauncherScreenState {
        id: launcher
        page: screen.page
    }

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    header: ToolBar {
        background: Rectangle {
            color: screen.theme.surface
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: screen.theme.divider }
        }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "adminCloseButton"
                Accessible.name: "Schließen"
                Accessible.onPressAction: clicked()
                contentItem: MaterialIcon { name: "close"; size: 24; color: screen.theme.onSurface }
                onClicked: launcher.close()
            }
            Label {
                textFormat: Text.PlainText
                text: "Administration"
                color: screen.theme.onSurface
                font.pixelSize: 20
                font.bold: true
                Layout.fillWidth: true
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 16
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
        }
        Label {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Browser wird geöffnet..."
            font.pixelSize: 16
        }
    }
}
