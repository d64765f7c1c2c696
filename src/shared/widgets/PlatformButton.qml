import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A filled button; it is disabled while it has no action.
Button {
    id: button
    property bool hasAction: true
    enabled: hasAction
    highlighted: true
    implicitHeight: 56
    font.pixelSize: 16
    font.bold: true
    Accessible.onPressAction: clicked()
}
