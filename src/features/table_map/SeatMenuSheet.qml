pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The seat menu as a bottom sheet over the whole window: the table's name and open amount, then
// "Tisch umbuchen", "Bonier-Protokoll", "Bezahlen (€ …)" and "Warenkorb löschen". A tap beside
// the sheet closes it.
Item {
    id: view

    required property SeatMenuState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    objectName: "seatMenu"
    implicitWidth: view.Window.width > 0 ? view.Window.width : 640
    implicitHeight: view.Window.height > 0 ? view.Window.height : 480

    MouseArea {
        anchors.fill: parent
        onClicked: view.dialog.dismiss()
    }

    Rectangle {
        id: sheet
        objectName: "seatMenuSheet"
        width: Math.min(view.width, 640)
        height: entries.implicitHeight + 16
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        radius: 16
        color: view.theme.dialogColor

        // Only the upper corners are round.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: sheet.radius
            color: sheet.color
        }
        // Taps on the sheet stay on it.
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: entries
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 8
            spacing: 0

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 4
                implicitWidth: 36
                implicitHeight: 4
                radius: 2
                color: view.theme.divider
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 12
                MaterialIcon {
                    name: "table_restaurant"
                    size: 24
                    color: view.theme.primary
                }
                Label {
                    objectName: "seatMenuTitle"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: view.dialog.title
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "seatMenuAmount"
                    textFormat: Text.PlainText
                    text: view.dialog.amountText
                    font.pixelSize: 18
                    font.bold: true
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: view.theme.divider
            }

            Repeater {
                model: [
                    { action: "transfer", text: "Tisch umbuchen", icon: "swap_horiz", colour: "" },
                    { action: "log", text: "Bonier-Protokoll", icon: "receipt_long", colour: "#1976D2" },
                    { action: "pay", text: view.dialog.payText, icon: "payment", colour: "#388E3C" },
                    { action: "delete", text: "Warenkorb löschen", icon: "delete", colour: "#D32F2F" }
                ]
                delegate: ItemDelegate {
                    id: entry
                    required property var modelData
                    readonly property color tint: modelData.colour !== "" ? modelData.colour : view.theme.onSurface
                    objectName: "seatMenu-" + modelData.action
                    Layout.fillWidth: true
                    text: modelData.text
                    padding: 16
                    Accessible.onPressAction: clicked()
                    onClicked: view.dialog.choose(modelData.action)
                    contentItem: RowLayout {
                        spacing: 16
                        MaterialIcon {
                            name: entry.modelData.icon
                            size: 24
                            color: entry.tint
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: entry.modelData.text
                            font.pixelSize: 16
                            color: entry.tint
                        }
                    }
                }
            }
        }
    }
}
