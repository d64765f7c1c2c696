import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// The product search: every edit goes to the browser, which applies it 300 ms after the last
// one; the clear button ends the search at once and takes the focus away.
Rectangle {
    id: field

    property CatalogueBrowserState browser
    property themePalette theme
    property bool dense: false
    // Where the focus goes when the clear button takes it from the field.
    property Item focusSink: null

    objectName: "productSearch"
    implicitHeight: dense ? 40 : 52
    radius: dense ? 10 : 12
    color: theme.fieldFill
    border.width: input.activeFocus ? 2 : 1
    border.color: input.activeFocus ? theme.primary : theme.fieldBorder

    MaterialIcon {
        id: magnifier
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: field.dense ? 20 : 22
        color: field.theme.onSurface
        opacity: 0.6
    }

    TextField {
        id: input
        objectName: "productSearchInput"
        anchors.left: magnifier.right
        anchors.right: clearButton.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        background: Item {}
        leftPadding: 0
        rightPadding: 0
        topPadding: 0
        bottomPadding: 0
        font.pixelSize: field.dense ? 15 : 16
        placeholderText: "Produkt suchen..."
        inputMethodHints: Qt.ImhNoPredictiveText
        selectByMouse: true
        Accessible.name: "Produkt suchen"
        onTextEdited: field.browser.editSearchText(text)
        onActiveFocusChanged: field.browser.isSearchFocused = activeFocus
    }

    ToolButton {
        id: clearButton
        objectName: "clearSearch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: field.dense ? 36 : 44
        height: width
        Accessible.name: "Suche löschen"
        Accessible.onPressAction: clicked()
        contentItem: MaterialIcon { name: "clear"; size: 20; color: field.theme.onSurface }
        onClicked: {
            input.clear()
            input.focus = false
            if (field.focusSink !== null)
                field.focusSink.forceActiveFocus()
            field.browser.clearSearch()
        }
    }
}
