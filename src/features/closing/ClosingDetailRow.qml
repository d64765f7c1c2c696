import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One row of a report section: an optional round avatar (icon or letter), the label with an
// optional grey line below it, and the value at the right. A divider row draws a line only.
Item {
    id: row

    required property var rowData
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property bool isDivider: rowData.divider === true
    readonly property bool hasAvatar: !isDivider && (rowData.icon !== "" || rowData.avatarText !== "")

    ClosingColors { id: colours }

    implicitHeight: isDivider ? 13 : Math.max(line.implicitHeight, 28) + 8

    Rectangle {
        visible: row.isDivider
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 1
        color: row.theme.divider
    }

    RowLayout {
        id: line
        visible: !row.isDivider
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 12

        Rectangle {
            visible: row.hasAvatar
            implicitWidth: 36
            implicitHeight: 36
            radius: 18
            color: colours.tint(avatarColour, 0.15)
            readonly property color avatarColour: {
                switch (row.rowData.avatarTone) {
                case "cash": return colours.green
                case "card": return colours.blue
                case "special": return colours.deepPurple
                case "staff": return colours.blue
                default: return colours.grey
                }
            }
            MaterialIcon {
                anchors.centerIn: parent
                visible: row.rowData.icon !== ""
                name: row.rowData.icon ?? ""
                size: 20
                color: parent.avatarColour
            }
            Label {
                anchors.centerIn: parent
                visible: row.rowData.icon === ""
                text: row.rowData.avatarText ?? ""
                textFormat: Text.PlainText
                font.bold: true
                color: parent.avatarColour
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "rowLabel"
                Layout.fillWidth: true
                text: row.rowData.label ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 15
                font.bold: row.rowData.bold === true
            }
            Label {
                textFormat: Text.PlainText
                visible: (row.rowData.detail ?? "") !== ""
                text: row.rowData.detail ?? ""
                font.pixelSize: 12
                color: colours.grey
            }
        }

        Label {
            textFormat: Text.PlainText
            objectName: "rowValue"
            text: row.rowData.value ?? ""
            font.pixelSize: 15
            font.bold: row.rowData.bold === true
            color: colours.forTone(row.rowData.tone, row.theme.onSurface)
        }
    }
}
