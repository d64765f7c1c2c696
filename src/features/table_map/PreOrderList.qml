pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The body of a pre-order section: the search field, the summary of the filters in force with
// the number listed, then the cards sorted by due time, or the empty text of the time filter.
// A tap on a card opens the pre-order.
ColumnLayout {
    id: list

    required property TableMapScreenState map
    readonly property PreOrderListModel preOrders: map.preOrders
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property string hint: "Vorbestellung suchen …"

    spacing: 8

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        implicitHeight: 48
        radius: list.theme.fieldRadius
        color: list.theme.fieldFill
        border.width: searchInput.activeFocus ? 2 : 1
        border.color: searchInput.activeFocus ? Material.accent : list.theme.fieldBorder

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 4
            spacing: 8

            MaterialIcon {
                name: "search"
                size: 22
                color: list.theme.onSurface
                opacity: 0.6
            }
            TextField {
                id: searchInput
                objectName: "preOrderSearch"
                Layout.fillWidth: true
                text: list.preOrders.search
                placeholderText: list.hint
                background: null
                topPadding: 0
                bottomPadding: 0
                leftPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                Accessible.name: list.hint
                onTextEdited: list.preOrders.search = text
            }
            IconToolButton {
                objectName: "clearPreOrderSearch"
                visible: list.preOrders.search !== ""
                iconName: "clear"
                iconColour: list.theme.onSurface
                iconSize: 20
                tip: "Suche löschen"
                onClicked: list.preOrders.clearSearch()
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        spacing: 6
        MaterialIcon {
            name: "schedule"
            size: 16
            color: list.theme.onSurface
            opacity: 0.55
        }
        Label {
            objectName: "preOrderSummary"
            Layout.fillWidth: true
            text: list.preOrders.summaryText
            textFormat: Text.PlainText
            font.pixelSize: 13
            opacity: 0.6
            elide: Text.ElideRight
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 420)
            visible: list.preOrders.count === 0
            spacing: 12
            MaterialIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "event_busy"
                size: 64
                color: list.theme.onSurface
                opacity: 0.3
            }
            Label {
                objectName: "preOrderEmpty"
                Layout.fillWidth: true
                text: list.preOrders.emptyText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 16
                opacity: 0.6
            }
        }

        ListView {
            id: cards
            objectName: "preOrderCards"
            anchors.fill: parent
            visible: list.preOrders.count > 0
            clip: true
            spacing: 10
            topMargin: 4
            bottomMargin: 12
            leftMargin: 12
            rightMargin: 12
            boundsBehavior: Flickable.StopAtBounds
            model: list.visible ? list.preOrders : null
            ScrollBar.vertical: ScrollBar {}

            delegate: PreOrderCard {
                width: cards.width - cards.leftMargin - cards.rightMargin
                onOpened: seatId => list.map.openPreOrder(seatId)
            }
        }
    }
}
