import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// The note of a pick: "Notizen (optional)", up to two lines.
ColumnLayout {
    id: field

    property alias text: area.text

    spacing: 4

    Label {
        textFormat: Text.PlainText
        text: "Notizen (optional)"
        font.pixelSize: 13
        opacity: 0.8
    }
    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(area.implicitHeight, 2 * area.font.pixelSize * 1.4 + area.topPadding + area.bottomPadding)
        TextArea {
            id: area
            objectName: "notesField"
            placeholderText: "z.B. ohne Zwiebeln"
            wrapMode: TextArea.Wrap
            Accessible.name: "Notizen (optional)"
        }
    }
}
