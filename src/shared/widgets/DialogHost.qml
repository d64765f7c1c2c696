import QtQuick
import QtQuick.Controls
import Kelvarion.Pos

// Shows every dialog that DialogService has open, each modal over the window; the dialog's own
// view comes from its state object. Taps outside close a dialog only where it allows that.
Item {
    id: host

    property DialogService service: null

    Repeater {
        model: host.service !== null ? host.service.openDialogs : []

        delegate: Item {
            id: entry

            required property DialogState modelData

            Popup {
                parent: Overlay.overlay
                anchors.centerIn: parent
                modal: true
                visible: true
                padding: 0
                closePolicy: entry.modelData.barrierDismissible ? (Popup.CloseOnPressOutside | Popup.CloseOnEscape)
                                                                : Popup.NoAutoClose
                background: Item {}
                // The style's own dim is a light veil in both themes; the screen behind a
                // question is darkened instead.
                Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
                onClosed: entry.modelData.dismiss()

                contentItem: Loader {
                    id: viewLoader

                    Component.onCompleted: viewLoader.setSource(entry.modelData.view, { dialog: entry.modelData })
                }
            }
        }
    }
}
