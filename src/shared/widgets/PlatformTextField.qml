import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// A single-line text field with an outline, a label above it, a hint, a leading icon and an
// optional trailing control. Hidden text shows each character as "•". No rules of its own.
ColumnLayout {
    id: field

    property alias text: input.text
    property alias input: input
    property string label
    property string hint
    property bool hiddenText: false
    property string leadingIcon
    property Component trailing: null
    property string errorText
    property int radius: 12
    property color outlineColor: field.Material.hintTextColor
    property color fillColor: "transparent"
    readonly property bool dark: Material.theme === Material.Dark

    property string accessibleName: label.length > 0 ? label : hint

    signal accepted()
    signal textEdited()

    spacing: 6

    Label {
        textFormat: Text.PlainText
        visible: field.label.length > 0
        text: field.label
        font.pixelSize: 13
        font.weight: Font.Medium
        opacity: 0.85
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 56
        radius: field.radius
        color: field.fillColor
        border.width: input.activeFocus ? 2 : 1
        border.color: field.errorText.length > 0 ? "#D32F2F"
                                                 : (input.activeFocus ? field.Material.accent : field.outlineColor)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 6
            spacing: 10

            MaterialIcon {
                visible: field.leadingIcon.length > 0
                name: field.leadingIcon
                size: 22
                color: field.Material.foreground
                opacity: 0.6
            }
            TextField {
                id: input
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                background: Item {}
                leftPadding: 0
                rightPadding: 0
                topPadding: 0
                bottomPadding: 0
                font.pixelSize: 16
                placeholderText: field.hint
                echoMode: field.hiddenText ? TextInput.Password : TextInput.Normal
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                selectByMouse: true
                Accessible.name: field.accessibleName
                onAccepted: field.accepted()
                onTextEdited: field.textEdited()
            }
            Loader {
                active: field.trailing !== null
                sourceComponent: field.trailing
                Layout.alignment: Qt.AlignVCenter
            }
        }
    }

    Label {
        textFormat: Text.PlainText
        visible: field.errorText.length > 0
        text: field.errorText
        color: "#D32F2F"
        font.pixelSize: 12
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
