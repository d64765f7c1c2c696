pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The sides of a product as a checklist, a note and the running total.
Pane {
    id: view

    required property SidesSelectionDialogState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    objectName: "sidesSelectionDialog"
    implicitWidth: Math.min(600, view.Window.width > 0 ? view.Window.width - 32 : 600)
    implicitHeight: Math.min(700, view.Window.height > 0 ? view.Window.height - 32 : 700,
                             header.implicitHeight + sideList.contentHeight + notes.implicitHeight + footer.implicitHeight + 48)
    padding: 0
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: view.theme.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DialogTitleBar {
            id: header
            Layout.fillWidth: true
            title: view.dialog.title
            subtitle: "Beilagen auswählen"
            theme: view.theme
            onCloseRequested: view.dialog.cancel()
        }

        ListView {
            id: sideList
            objectName: "sideList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: Math.min(contentHeight, 120)
            clip: true
            model: view.dialog.sides
            delegate: SideCheckRow {
                required property var modelData
                width: sideList.width
                name: modelData.name
                priceText: modelData.priceText
                checked: modelData.ticked
                onToggled: view.dialog.toggle(modelData.id)
            }
        }

        NotesField {
            id: notes
            Layout.fillWidth: true
            Layout.margins: 16
        }

        DialogTotalFooter {
            id: footer
            Layout.fillWidth: true
            totalText: view.dialog.totalText
            canConfirm: true
            onCancelRequested: view.dialog.cancel()
            onConfirmRequested: view.dialog.confirm(notes.text)
        }
    }
}
