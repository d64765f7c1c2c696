import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// A titled card of the settings screen: the icon and the bold title in the first row, the
// card's controls below, left-aligned.
Rectangle {
    id: card

    property string title
    property string iconName
    // None given: white on dark, black on light.
    property color iconColor: card.dark ? "white" : "black"
    default property alias content: body.data

    readonly property bool dark: Material.theme === Material.Dark
    readonly property themePalette theme: AppTheme.themeFor(dark)

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 32
    radius: theme.cardRadius
    color: theme.cardColor
    border.color: theme.cardBorder
    border.width: 1

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 14

        RowLayout {
            spacing: 10
            MaterialIcon {
                name: card.iconName
                size: 24
                color: card.iconColor
            }
            Label {
                textFormat: Text.PlainText
                objectName: "cardTitle"
                Layout.fillWidth: true
                text: card.title
                font.pixelSize: 18
                font.bold: true
                elide: Text.ElideRight
            }
        }

        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 10
        }
    }
}
