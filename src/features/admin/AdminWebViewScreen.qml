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

    AdminLauncherState {
        id: launcher
        page: screen.page
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "adminCloseButton"
                Accessible.name: "Schließen"
                Accessible.onPressAction: clicked()
                contentItem: MaterialIcon { name: "close"; size: 24; color: screen.Material.foreground }
                onClicked: launcher.close()
            }
            Label {
                text: "Administration"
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
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Browser wird geöffnet..."
            font.pixelSize: 16
        }
    }
}
