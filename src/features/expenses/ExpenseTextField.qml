import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A text field of the expenses form: filled dark, rounded, no border line, the hint in faint
// white, an optional prefix and the validation message below. Three lines high for notes.
ColumnLayout {
    id: field

    property string text
    property string hint
    property string prefix
    property string errorText
    property string accessibleName
    property bool multiLine: false
    property bool large: false
    property int inputMethodHints: Qt.ImhNone
    readonly property Item input: field.multiLine ? area : line

    // What the user typed; the owner keeps it and hands it back through `text`.
    signal edited(string text)

    spacing: 4

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: field.multiLine ? 100 : (field.large ? 64 : 52)
        radius: 12
        color: "#2A2A2A"
        border.width: field.input.activeFocus || field.errorText.length > 0 ? 2 : 0
        border.color: field.errorText.length > 0 ? "#EF5350" : "#FF9800"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 4
            visible: !field.multiLine

            Label {
                textFormat: Text.PlainText
                visible: field.prefix.length > 0
                text: field.prefix
                color: "white"
                font: line.font
                Layout.alignment: Qt.AlignVCenter
            }
            TextField {
                id: line
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                enabled: !field.multiLine
                background: Item {}
                leftPadding: 0
                rightPadding: 0
                topPadding: 0
                bottomPadding: 0
                color: "white"
                font.pixelSize: field.large ? 24 : 16
                font.bold: field.large
                text: field.text
                placeholderText: field.hint
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.35)
                selectByMouse: true
                inputMethodHints: field.inputMethodHints
                Accessible.name: field.accessibleName
                onTextEdited: field.edited(text)
            }
        }

        ScrollView {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            visible: field.multiLine
            TextArea {
                id: area
                enabled: field.multiLine
                background: Item {}
                leftPadding: 0
                rightPadding: 0
                topPadding: 14
                bottomPadding: 14
                wrapMode: TextEdit.Wrap
                color: "white"
                font.pixelSize: 16
                text: field.multiLine ? field.text : ""
                placeholderText: field.hint
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.35)
                selectByMouse: true
                Accessible.name: field.accessibleName
                onTextChanged: if (activeFocus) field.edited(text)
            }
        }
    }

    Label {
        textFormat: Text.PlainText
        visible: field.errorText.length > 0
        text: field.errorText
        color: "#EF5350"
        font.pixelSize: 12
        leftPadding: 16
        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }
}
