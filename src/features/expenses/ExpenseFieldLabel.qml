import QtQuick
import QtQuick.Controls

// The small grey label above a field of the expenses form.
Label {
    textFormat: Text.PlainText
    color: "#9E9E9E"
    font.pixelSize: 13
    font.weight: Font.Medium
    topPadding: 8
}
