import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// The note of a pick, up to two lines.
ColumnLayout {
    id: field

    property alias text: area.text
    property string label: "Notizen (optional)"
    property string hint: "z.B. ohne Zwiebeln"

    spacing: 4

    Label {
        textFormat: Text.PlainText
        text: field.label
        font.pixelSize: 13
        opacity: 0.8
    }
    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(area.implicitHeight, 2 * area.font.pixelSize * 1.4 + area.topPadding + area.bottomPadding)
        TextArea {
            id: area
            objectName: "notesField"
            placeholderText: field.hint
            wrapMode: TextArea.Wrap
            Accessible.name: field.label
        }
    }
}
