import QtQuick
import QtQuick.Shapes
import Kelvarion.Pos

// The full-page background of the entry pages: the business's hero image under a radial
// darkening, or, without a hero image, a diagonal gradient of three greys.
Item {
    id: background

    property bool dark: false
    // The settings name a hero image (it may still be loading, or have failed).
    property bool hasHeroImage: false
    property string heroSource: ""
    property real centreShade: 0.18
    property real edgeShade: 0.70
    readonly property alias heroImage: hero

    clip: true

    Rectangle {
        anchors.fill: parent
        visible: !background.hasHeroImage
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0.0; color: background.dark ? "#1B1D22" : "#F4F6FA" }
            GradientStop { position: 0.5; color: background.dark ? "#111216" : "#E6EAF1" }
            GradientStop { position: 1.0; color: background.dark ? "#050506" : "#D5DBE5" }
        }
        // The gradient runs from the top left to the bottom right corner.
        rotation: 0
        transform: Rotation { origin.x: background.width / 2; origin.y: background.height / 2; angle: -20 }
        scale: 1.6
    }

    Image {
        id: hero
        objectName: "heroImage"
        anchors.fill: parent
        visible: background.hasHeroImage && source != ""
        source: background.heroSource
        fillMode: Image.PreserveAspectCrop
        asynchronous: false
        cache: false
    }

    Shape {
        anchors.fill: parent
        visible: background.hasHeroImage
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: background.width / 2
                centerY: background.height / 2
                focalX: centerX
                focalY: centerY
                centerRadius: Math.sqrt(background.width * background.width + background.height * background.height) / 2 * 1.08
                focalRadius: 0
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, background.centreShade) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, background.edgeShade) }
            }
            startX: 0; startY: 0
            PathLine { x: background.width; y: 0 }
            PathLine { x: background.width; y: background.height }
            PathLine { x: 0; y: background.height }
            PathLine { x: 0; y: 0 }
        }
    }
}
