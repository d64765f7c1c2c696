import QtQuick

// The colours of the day closing's figures, one per tone the screen state names. Each view that
// colours figures holds one.
QtObject {
    readonly property color green: "#43A047"
    readonly property color blue: "#1E88E5"
    readonly property color orange: "#FB8C00"
    readonly property color red: "#E53935"
    readonly property color deepPurple: "#5E35B1"
    readonly property color grey: "#9E9E9E"

    // The colour at the given opacity, for tinted backgrounds.
    function tint(colour, opacity) {
        return Qt.rgba(colour.r, colour.g, colour.b, opacity)
    }

    function forTone(tone, fallback) {
        switch (tone) {
        case "positive":
        case "revenue":
            return green
        case "negative":
            return red
        case "special":
            return deepPurple
        case "count":
            return blue
        case "average":
            return orange
        default:
            return fallback
        }
    }
}
