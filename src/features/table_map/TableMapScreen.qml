pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// The table map of a branch ("/map/:branchId"), in its first form: it names the branch it was
// opened for, lists the branch's seats (each opens its order screen), leads to the kitchen
// monitor and offers the kiosk side drawer from the menu button of its top bar.
Page {
    id: screen
    objectName: "TableMapScreen"

    property RoutePage page
    readonly property string branchId: page ? String(page.arguments.branchId) : ""

    TableMapSeats {
        id: seats
        page: screen.page
    }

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
        Flow {
            objectName: "seatList"
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: seats.seats
                delegate: Button {
                    required property var modelData
                    text: modelData.name
                    Accessible.onPressAction: clicked()
                    onClicked: seats.open(modelData.location)
                }
            }
        }
        Label {
            visible: seats.errorText !== ""
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: seats.errorText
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
