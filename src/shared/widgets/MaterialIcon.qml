import QtQuick

// One icon of the Material icon font, by its name ("wifi_off", "check_circle", ...). Outlined and
// rounded variants are drawn with the font's one style.
Text {
    id: icon
    textFormat: Text.PlainText

    property string name
    property real size: 24

    FontLoader {
        id: iconFont
        source: "qrc:/assets/fonts/MaterialIcons-Regular.ttf"
    }

    font.family: iconFont.font.family
    font.pixelSize: size
    text: name.replace(/_(outlined|rounded|sharp)$/, "")
    renderType: Text.QtRendering
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
    Accessible.ignored: true
}
