import QtQuick

// The colours of the order history: the status tones the screen state names and the accents.
QtObject {
    readonly property color red: "#E53935"
    readonly property color green: "#43A047"
    readonly property color orange: "#FB8C00"
    readonly property color blue: "#1E88E5"
    readonly property color grey: "#9E9E9E"

    // The colour at the given opacity, for pale backgrounds.
    function tint(colour, opacity) {
        return Qt.rgba(colour.r, colour.g, colour.b, opacity)
    }

    function forStatus(tone) {
        switch (tone) {
        case "canceled":
            return red
        case "paid":
            return green
        default:
            return orange
        }
    }
}
