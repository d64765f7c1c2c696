pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// The category tabs of tab mode, 70 high, scrolling sideways, each in its category's colour.
ListView {
    id: row

    property CatalogueBrowserState browser
    property themePalette theme

    objectName: "categoryTabs"
    orientation: ListView.Horizontal
    implicitHeight: 70
    spacing: 8
    clip: true
    leftMargin: 12
    rightMargin: 12
    model: row.browser ? row.browser.categoryTabs : []

    delegate: Rectangle {
        id: tab

        required property var modelData
        readonly property bool selected: modelData.selected
        readonly property color tint: modelData.color
        readonly property color textColor: row.theme.dark ? "white"
                                          : (selected ? (modelData.lightColor ? Qt.rgba(0, 0, 0, 0.87) : "white") : tint)

        objectName: "categoryTab_" + modelData.id
        y: (row.height - height) / 2
        height: 54
        width: content.implicitWidth + 32
        radius: 12
        color: Qt.rgba(tint.r, tint.g, tint.b, selected ? 0.7 : (row.theme.dark ? 0.5 : 0.25))
        border.width: selected ? 3 : 1
        border.color: selected ? Qt.rgba(tint.r, tint.g, tint.b, 0.4) : row.theme.divider

        Accessible.role: Accessible.Button
        Accessible.name: modelData.name
        Accessible.onPressAction: row.browser.selectCategory(tab.modelData.id)

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            CategoryIconText {
                anchors.verticalCenter: parent.verticalCenter
                text: tab.modelData.icon
                size: 20
                color: tab.textColor
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: tab.modelData.name
                font.pixelSize: 15
                font.bold: true
                color: tab.textColor
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: row.browser.selectCategory(tab.modelData.id)
        }
    }
}
