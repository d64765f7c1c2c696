import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// A search field of the map's lists and dialogs: a magnifier in front, the hint, and a clear
// button while there is text. Every edit and the clear button report the new text.
Rectangle {
    id: field

    property string hint
    property bool dense: false
    property alias text: input.text
    property alias inputName: input.objectName
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    signal edited(string text)

    implicitHeight: dense ? 42 : 50
    radius: 10
    color: theme.fieldFill
    border.width: input.activeFocus ? 2 : 1
    border.color: input.activeFocus ? theme.primary : theme.fieldBorder

    MaterialIcon {
        id: magnifier
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 20
        color: field.theme.onSurface
        opacity: 0.6
    }

    TextField {
        id: input
        anchors.left: magnifier.right
        anchors.right: clearButton.visible ? clearButton.left : parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: clearButton.visible ? 0 : 10
        anchors.verticalCenter: parent.verticalCenter
        background: Item {}
        leftPadding: 0
        rightPadding: 0
        topPadding: 0
        bottomPadding: 0
        font.pixelSize: field.dense ? 15 : 16
        placeholderText: field.hint
        inputMethodHints: Qt.ImhNoPredictiveText
        selectByMouse: true
        Accessible.name: field.hint
        onTextEdited: field.edited(text)
    }

    ToolButton {
        id: clearButton
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: input.text.length > 0
        width: 40
        height: width
        Accessible.name: "Suche löschen"
        Accessible.onPressAction: clicked()
        contentItem: MaterialIcon { name: "clear"; size: 20; color: field.theme.onSurface }
        onClicked: {
            input.clear()
            field.edited("")
        }
    }
}
