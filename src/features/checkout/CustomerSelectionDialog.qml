pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// "Kunde auswählen": search, "Neu", the customers of the last search, and "Keine
// Kundenzuordnung" while one is assigned.
Pane {
    id: customerDialog

    required property CustomerSelectionDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    implicitWidth: 600
    implicitHeight: 500
    padding: 20
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: customerDialog.Material.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Kunde auswählen"
                font.pixelSize: 20
                font.bold: true
            }
            ToolButton {
                objectName: "customerDialogClose"
                Accessible.name: "Schließen"
                Accessible.onPressAction: clicked()
                onClicked: customerDialog.dialog.dismiss()
                contentItem: MaterialIcon { name: "close"; size: 22; color: customerDialog.theme.onSurface }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            PlatformTextField {
                objectName: "customerSearch"
                Layout.fillWidth: true
                hint: "Suchen..."
                leadingIcon: "search"
                text: customerDialog.dialog.searchText
                onTextEdited: customerDialog.dialog.searchText = text
            }
            Button {
                objectName: "customerNew"
                Layout.alignment: Qt.AlignTop
                implicitHeight: 56
                text: "Neu"
                Accessible.onPressAction: clicked()
                onClicked: customerDialog.dialog.openNewCustomerForm()
                contentItem: Row {
                    spacing: 4
                    MaterialIcon { name: "add"; size: 20; color: customerDialog.theme.onSurface; anchors.verticalCenter: parent.verticalCenter }
                    Label { textFormat: Text.PlainText; text: "Neu"; anchors.verticalCenter: parent.verticalCenter }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: customerDialog.dialog.isLoading
                running: visible
            }
            Label {
                objectName: "customerError"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: !customerDialog.dialog.isLoading && customerDialog.dialog.errorText.length > 0
                text: "Fehler: " + customerDialog.dialog.errorText
                color: customerDialog.theme.error
            }
            Label {
                objectName: "customerNone"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: !customerDialog.dialog.isLoading && customerDialog.dialog.errorText.length === 0
                         && customerDialog.dialog.rows.length === 0
                text: "Keine Kunden gefunden"
                opacity: 0.7
            }
            ListView {
                objectName: "customerList"
                anchors.fill: parent
                clip: true
                visible: !customerDialog.dialog.isLoading && customerDialog.dialog.errorText.length === 0
                model: customerDialog.dialog.rows
                delegate: ItemDelegate {
                    id: customerRow
                    required property var modelData
                    width: ListView.view.width
                    highlighted: customerRow.modelData.selected
                    text: customerRow.modelData.displayName
                    Accessible.name: customerRow.modelData.displayName
                    Accessible.onPressAction: clicked()
                    onClicked: customerDialog.dialog.choose(customerRow.modelData.id)
                    contentItem: RowLayout {
                        spacing: 12
                        Rectangle {
                            implicitWidth: 36
                            implicitHeight: 36
                            radius: 18
                            color: Qt.rgba(customerDialog.theme.primary.r, customerDialog.theme.primary.g,
                                           customerDialog.theme.primary.b, 0.15)
                            Label {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: customerRow.modelData.avatar
                                font.bold: true
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: customerRow.modelData.displayName
                                font.weight: Font.Medium
                                elide: Text.ElideRight
                            }
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: customerRow.modelData.fullAddress
                                font.pixelSize: 12
                                opacity: 0.7
                                elide: Text.ElideRight
                            }
                        }
                        MaterialIcon {
                            visible: customerRow.modelData.selected
                            name: "check_circle"
                            size: 22
                            color: "#43A047"
                        }
                    }
                }
            }
        }

        Button {
            objectName: "customerNoAssignment"
            visible: customerDialog.dialog.offersNoCustomer
            Layout.fillWidth: true
            text: "Keine Kundenzuordnung"
            Accessible.onPressAction: clicked()
            onClicked: customerDialog.dialog.chooseNoCustomer()
        }
    }
}
