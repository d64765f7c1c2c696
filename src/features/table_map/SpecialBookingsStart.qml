pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The start page of a branch that has only special bookings: the kiosk header (the avatar opens
// the side drawer; from 800 px the staff name and "KELVARION • Kiosk-Modus"), the welcome and the
// two choices "Buchung erfassen" (kiosk order entry) and "Sonderbuchung" (the selection dialog).
Item {
    id: start

    required property TableMapScreenState map
    property real screenWidth: width
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    signal avatarClicked()

    ToolBar {
        id: header
        objectName: "kioskHeader"
        width: parent.width
        implicitHeight: 64
        background: Rectangle {
            color: start.theme.cardColor
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: start.theme.divider
            }
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12

            AbstractButton {
                objectName: "kioskAvatar"
                Accessible.name: "Menü öffnen"
                Accessible.role: Accessible.Button
                Accessible.onPressAction: clicked()
                onClicked: start.avatarClicked()
                implicitWidth: avatarRow.implicitWidth
                implicitHeight: 44

                contentItem: Row {
                    id: avatarRow
                    spacing: 2
                    Rectangle {
                        width: 40
                        height: 40
                        radius: 20
                        anchors.verticalCenter: parent.verticalCenter
                        color: start.theme.primary
                        Label {
                            objectName: "kioskAvatarInitials"
                            anchors.centerIn: parent
                            text: start.map.avatarInitials
                            textFormat: Text.PlainText
                            color: start.theme.onPrimary
                            font.pixelSize: 15
                            font.bold: true
                        }
                    }
                    MaterialIcon {
                        objectName: "kioskChevron"
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow_drop_down"
                        size: 20
                        color: "grey"
                    }
                }
            }

            ColumnLayout {
                objectName: "kioskStaffTitle"
                visible: start.screenWidth >= 800
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: "kioskStaffName"
                    Layout.fillWidth: true
                    text: start.map.staffName
                    textFormat: Text.PlainText
                    color: start.theme.onSurface
                    font.pixelSize: 16
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    objectName: "kioskSubtitle"
                    Layout.fillWidth: true
                    text: "KELVARION • Kiosk-Modus"
                    textFormat: Text.PlainText
                    color: "grey"
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Item {
                visible: start.screenWidth < 800
                Layout.fillWidth: true
            }
        }
    }

    Flickable {
        id: body
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, choices.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: choices
            width: Math.min(body.width - 48, 640)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (body.contentHeight - implicitHeight) / 2)
            spacing: 24

            Label {
                objectName: "kioskWelcome"
                Layout.fillWidth: true
                text: "Willkommen im Kiosk-Modus"
                textFormat: Text.PlainText
                color: start.theme.onBackground
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 26
                font.bold: true
            }
            KioskChoice {
                objectName: "kioskOrderChoice"
                text: "Buchung erfassen"
                iconName: "point_of_sale"
                iconColour: start.theme.primary
                onClicked: start.map.openKioskOrder()
            }
            KioskChoice {
                objectName: "specialBookingChoice"
                text: "Sonderbuchung"
                iconName: "star"
                iconColour: "#E65100"
                onClicked: start.map.showSpecialBookingsDialog()
            }
        }
    }
}
