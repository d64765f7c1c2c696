import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// A dense check-box row of a side or option: the box at the leading edge, the name and, when
// there is one, its price change beneath. A tap anywhere on the row toggles it.
Item {
    id: row

    property string name
    property string priceText
    property bool checked
    property bool dense: false
    // Content after the name (the options chevron of a side).
    property alias trailing: trailingSlot.data

    signal toggled()

    implicitHeight: Math.max(dense ? 44 : 52, content.implicitHeight + 8)
    opacity: enabled ? 1 : 0.45

    // Taps reach it through a MouseArea: marked, so that no message lies over it.
    PageActions.marked: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: row.name
    Accessible.checked: row.checked
    Accessible.onPressAction: row.toggled()

    MouseArea {
        anchors.fill: parent
        onClicked: row.toggled()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        spacing: 4
        CheckBox {
            checked: row.checked
            onToggled: row.toggled()
            Accessible.ignored: true
            // The app's accent is white in the dark theme, which hid the tick in its white box.
            Material.accent: "#43A047"
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            RowLayout {
                spacing: 4
                Label {
                    textFormat: Text.PlainText
                    text: row.name
                    font.pixelSize: row.dense ? 14 : 15
                    wrapMode: Text.Wrap
                    Layout.fillWidth: trailingSlot.children.length === 0
                }
                Item {
                    id: trailingSlot
                    implicitWidth: childrenRect.width
                    implicitHeight: childrenRect.height
                }
                Item { Layout.fillWidth: trailingSlot.children.length > 0 }
            }
            Label {
                visible: row.priceText !== ""
                textFormat: Text.PlainText
                text: row.priceText
                font.pixelSize: 13
                opacity: 0.7
            }
        }
    }
}
