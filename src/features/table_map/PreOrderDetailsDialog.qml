pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Vorbestellung": a pre-order read-only, at most 450 by 500 px with scrolling content: seat, due
// time, status, the notes, the items with their sides and amounts and the total, and
// "Schliessen".
Pane {
    id: view

    required property PreOrderDetailsDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property color muted: theme.dark ? "#BDBDBD" : "#757575"

    width: Math.min(450, Overlay.overlay ? Overlay.overlay.width - 32 : 450)
    height: Math.min(500, header.implicitHeight + content.implicitHeight + closeButton.implicitHeight + 80)
    padding: 20
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: view.theme.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            id: header
            Layout.fillWidth: true
            Label {
                objectName: "preOrderDetailsTitle"
                Layout.fillWidth: true
                text: "Vorbestellung"
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.bold: true
            }
            IconToolButton {
                objectName: "closePreOrderDetails"
                iconName: "close"
                iconColour: view.theme.onSurface
                tip: "Schliessen"
                onClicked: view.dialog.dismiss()
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: content.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: content
                width: parent.width
                spacing: 10

                RowLayout {
                    spacing: 10
                    MaterialIcon { name: "event_seat"; size: 20; color: view.muted }
                    Label {
                        objectName: "preOrderDetailsName"
                        Layout.fillWidth: true
                        text: view.dialog.name
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                }
                RowLayout {
                    spacing: 10
                    MaterialIcon { name: "schedule"; size: 20; color: view.muted }
                    Label {
                        objectName: "preOrderDetailsTime"
                        text: view.dialog.timeText
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                    }
                }
                RowLayout {
                    spacing: 10
                    MaterialIcon { name: "info"; size: 20; color: view.muted }
                    PreOrderPill {
                        objectName: "preOrderDetailsStatus"
                        text: view.dialog.statusLabel
                        tone: view.dialog.statusColour
                    }
                }

                Label {
                    objectName: "preOrderDetailsError"
                    visible: view.dialog.error !== ""
                    Layout.fillWidth: true
                    text: "ERROR: " + view.dialog.error
                    textFormat: Text.PlainText
                    color: "#F44336"
                    wrapMode: Text.Wrap
                }

                Label {
                    visible: view.dialog.notes !== ""
                    Layout.topMargin: 6
                    text: "Notizen"
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "preOrderDetailsNotes"
                    visible: view.dialog.notes !== ""
                    Layout.fillWidth: true
                    text: view.dialog.notes
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                }

                Label {
                    visible: view.dialog.items.length > 0
                    Layout.topMargin: 6
                    text: "Artikel"
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Repeater {
                    model: view.dialog.items
                    delegate: ColumnLayout {
                        id: item
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 2
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Label {
                                objectName: "preOrderDetailsQuantity"
                                text: item.modelData.quantityText
                                textFormat: Text.PlainText
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                            }
                            Label {
                                Layout.fillWidth: true
                                text: item.modelData.name
                                textFormat: Text.PlainText
                                font.pixelSize: 14
                                wrapMode: Text.Wrap
                            }
                            Label {
                                objectName: "preOrderDetailsAmount"
                                text: item.modelData.amount
                                textFormat: Text.PlainText
                                font.pixelSize: 14
                            }
                        }
                        Repeater {
                            model: item.modelData.sides
                            delegate: RowLayout {
                                id: side
                                required property var modelData
                                Layout.fillWidth: true
                                Layout.leftMargin: 24
                                Label {
                                    Layout.fillWidth: true
                                    text: side.modelData.name
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12
                                    color: view.muted
                                    wrapMode: Text.Wrap
                                }
                                Label {
                                    objectName: "preOrderDetailsSideAmount"
                                    text: side.modelData.amount
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12
                                    color: view.muted
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    visible: view.dialog.items.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    implicitHeight: 1
                    color: view.theme.divider
                }
                RowLayout {
                    visible: view.dialog.items.length > 0
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: "Gesamt"
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        font.bold: true
                    }
                    Label {
                        objectName: "preOrderDetailsTotal"
                        text: view.dialog.totalText
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        font.bold: true
                    }
                }
            }
        }

        Button {
            id: closeButton
            objectName: "preOrderDetailsClose"
            Layout.fillWidth: true
            text: "Schliessen"
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: view.dialog.dismiss()
            background: Rectangle {
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: view.theme.dark ? "#757575" : "#BDBDBD"
            }
            contentItem: Label {
                text: "Schliessen"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: view.theme.primary
                font.pixelSize: 15
            }
        }
    }
}
