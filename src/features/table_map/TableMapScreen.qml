import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// The table map of a branch ("/map/:branchId"), in its first form: it names the branch it was
// opened for, leads to the kitchen monitor and offers the kiosk side drawer from the menu button
// of its top bar. The seats themselves come with the table map.
Page {
    id: screen
    objectName: "TableMapScreen"

    property RoutePage page
    readonly property string branchId: page ? String(page.arguments.branchId) : ""

    header: KioskTopBar {
        onMenuClicked: drawer.open()
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 16

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Tischplan"
            font.pixelSize: 28
            font.bold: true
        }
        Label {
            textFormat: Text.PlainText
            objectName: "branchLabel"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Standort: " + screen.branchId
            font.pixelSize: 18
            opacity: 0.8
        }
        Button {
            objectName: "monitorButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Küchenmonitor"
            Accessible.onPressAction: clicked()
            onClicked: screen.page.go("/monitor/" + screen.branchId)
        }
    }

    PosSidebarDrawer {
        id: drawer
        page: screen.page
        branchId: screen.branchId
    }
}
