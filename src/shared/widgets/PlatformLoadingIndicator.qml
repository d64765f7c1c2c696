import QtQuick
import QtQuick.Controls

// The standard indeterminate progress indicator.
BusyIndicator {
    objectName: "loadingIndicator"
    running: true
}
