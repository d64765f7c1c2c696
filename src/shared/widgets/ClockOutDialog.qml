import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// Asks for the minutes of break before clocking out; shows the working time so far.
Pane {
    id: view

    required property ClockOutDialogState dialog

    implicitWidth: 360
    padding: 24
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: view.Material.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            textFormat: Text.PlainText
            text: "Abmelden"
            font.pixelSize: 22
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            objectName: "workTime"
            text: "Arbeitszeit: " + view.dialog.workTime
            font.bold: true
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            text: "Pausenzeit (Minuten):"
            Layout.topMargin: 4
            Layout.fillWidth: true
        }
        TextField {
            id: breakField
            objectName: "breakMinutes"
            text: "0"
            placeholderText: "0"
            inputMethodHints: Qt.ImhDigitsOnly
            selectByMouse: true
            Accessible.name: "Pausenzeit (Minuten)"
            Layout.fillWidth: true
            Component.onCompleted: { forceActiveFocus(); selectAll() }
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 8

            Button {
                text: "Abbrechen"
                flat: true
                onClicked: view.dialog.cancel()
            }
            Button {
                objectName: "confirmClockOut"
                text: "Abmelden"
                highlighted: true
                onClicked: view.dialog.confirm(breakField.text)
            }
        }
    }
}
