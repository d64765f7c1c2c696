import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The search field of the order history: an icon in front, the hint, and a clear button at the
// end while a search is in force.
Rectangle {
    id: field

    property bool clearVisible: false
    property alias text: input.text
    readonly property string hint: "Suche nach Rechnung, Tisch, Mitarbeiter..."
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    signal edited(string query)
    signal cleared()

    implicitHeight: 48
    radius: theme.fieldRadius
    color: theme.fieldFill
    border.width: input.activeFocus ? 2 : 1
    border.color: input.activeFocus ? Material.accent : theme.fieldBorder

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 8

        MaterialIcon {
            name: "search"
            size: 22
            color: field.theme.onSurface
            opacity: 0.6
        }
        TextField {
            id: input
            objectName: "searchField"
            Layout.fillWidth: true
            placeholderText: field.hint
            background: null
            topPadding: 0
            bottomPadding: 0
            leftPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            Accessible.name: field.hint
            onTextEdited: field.edited(text)
        }
        IconToolButton {
            objectName: "clearSearch"
            visible: field.clearVisible
            iconName: "clear"
            iconColour: field.theme.onSurface
            iconSize: 20
            tip: "Suche löschen"
            onClicked: {
                input.clear()
                field.cleared()
            }
        }
    }
}
