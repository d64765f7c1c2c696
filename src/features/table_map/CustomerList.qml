pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The body of a customer section: a search by name, while searching the number of results, and
// one card per customer seat: a person badge, the name, the open cart's size and amount or "Kein
// offener Warenkorb", "Aktiv" for an occupied customer. A tap opens order entry for the seat; a
// long press on an occupied customer opens the seat menu. The search lives as long as the list
// is shown.
ColumnLayout {
    id: list

    required property TableMapScreenState map
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property color activeBlue: "#1976D2"

    spacing: 8

    CustomerListState {
        id: customers
        map: list.visible ? list.map : null
    }

    // A list shown anew starts without a search.
    onVisibleChanged: {
        if (!visible) {
            search.text = ""
            customers.searchText = ""
        }
    }

    MapSearchField {
        id: search
        objectName: "customerSearch"
        inputName: "customerSearchInput"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 12
        hint: "Kunde suchen..."
        onEdited: text => customers.searchText = text
    }

    Label {
        objectName: "customerResults"
        textFormat: Text.PlainText
        Layout.leftMargin: 14
        visible: customers.searchText.length > 0
        text: customers.resultText
        font.pixelSize: 12
        color: "grey"
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        ColumnLayout {
            objectName: "customerEmpty"
            anchors.centerIn: parent
            visible: customers.cards.length === 0
            spacing: 8
            MaterialIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "people"
                size: 56
                color: "grey"
            }
            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: customers.emptyText
                font.pixelSize: 16
                color: "grey"
            }
        }

        ListView {
            id: cards
            objectName: "customerCards"
            anchors.fill: parent
            visible: customers.cards.length > 0
            clip: true
            spacing: 8
            leftMargin: 12
            rightMargin: 12
            bottomMargin: 12
            boundsBehavior: Flickable.StopAtBounds
            model: customers.cards
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: card
                required property var modelData
                objectName: "customerCard"
                width: cards.width - cards.leftMargin - cards.rightMargin
                padding: 12
                Accessible.name: modelData.name
                Accessible.description: modelData.subtitle
                Accessible.onPressAction: clicked()
                onClicked: customers.open(modelData.seatId)
                onPressAndHold: {
                    if (card.modelData.occupied)
                        customers.longPress(card.modelData.seatId)
                }

                background: Rectangle {
                    radius: 12
                    color: card.modelData.occupied ? Qt.rgba(0.098, 0.463, 0.824, list.theme.dark ? 0.18 : 0.07)
                                                   : list.theme.cardColor
                    border.color: card.modelData.occupied ? list.activeBlue : Qt.rgba(0.5, 0.5, 0.5, 0.35)
                    border.width: card.modelData.occupied ? 2 : 1
                    opacity: card.down ? 0.8 : 1
                }

                contentItem: RowLayout {
                    spacing: 14
                    Rectangle {
                        implicitWidth: 44
                        implicitHeight: 44
                        radius: 22
                        color: card.modelData.occupied ? Qt.rgba(0.098, 0.463, 0.824, 0.15) : Qt.rgba(0.5, 0.5, 0.5, 0.15)
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "person"
                            size: 24
                            color: card.modelData.occupied ? list.activeBlue : "grey"
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "customerName"
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: card.modelData.name
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        Label {
                            objectName: "customerCart"
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: card.modelData.subtitle
                            font.pixelSize: 13
                            opacity: 0.75
                            elide: Text.ElideRight
                        }
                    }
                    Rectangle {
                        objectName: "customerActive"
                        visible: card.modelData.occupied
                        implicitWidth: activeLabel.implicitWidth + 20
                        implicitHeight: 24
                        radius: 12
                        color: list.activeBlue
                        Label {
                            id: activeLabel
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: "Aktiv"
                            font.pixelSize: 12
                            font.bold: true
                            color: "white"
                        }
                    }
                    MaterialIcon {
                        name: "chevron_right"
                        size: 22
                        color: "grey"
                    }
                }
            }
        }
    }
}
