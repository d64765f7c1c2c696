pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// The meta-category tabs, 70 high, scrolling sideways. The selected tab is filled with its
// colour; the others are tinted.
ListView {
    id: row

    property CatalogueBrowserState browser
    property themePalette theme

    objectName: "metaCategoryTabs"
    orientation: ListView.Horizontal
    implicitHeight: 70
    spacing: 8
    clip: true
    leftMargin: 12
    rightMargin: 12
    model: row.browser ? row.browser.metaTabs : []

    delegate: Rectangle {
        id: tab

        required property var modelData
        readonly property bool selected: modelData.selected
        readonly property bool ownColor: modelData.color !== ""
        readonly property color tint: ownColor ? modelData.color : row.theme.primary
        readonly property color textColor: selected ? (ownColor ? "white" : row.theme.onPrimary) : row.theme.onSurface

        objectName: "metaTab_" + modelData.id
        y: (row.height - height) / 2
        height: 54
        width: content.implicitWidth + 32
        radius: 12
        color: selected ? tint : Qt.rgba(tint.r, tint.g, tint.b, 0.08)

        Accessible.role: Accessible.Button
        Accessible.name: modelData.name
        Accessible.onPressAction: row.browser.selectMetaCategory(tab.modelData.id)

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
                font.pixelSize: 16
                font.bold: tab.selected
                color: tab.textColor
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: row.browser.selectMetaCategory(tab.modelData.id)
        }
    }
}
