import QtQuick

// The app's logo. Where it is shown at up to 128 device pixels it is read from the small file:
// decoding the 256-pixel file was a sizeable share of the first screen's start.
Image {
    readonly property real _devicePixels: Math.max(sourceSize.width, sourceSize.height) * Screen.devicePixelRatio
    source: _devicePixels > 0 && _devicePixels <= 128 ? "qrc:/assets/images/kelvarion-icon-128.png"
                                                      : "qrc:/assets/images/kelvarion-icon.png"
}
