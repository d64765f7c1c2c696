import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// A full-page error view: what went wrong, what was being done, and the way out (try again when
// that may help, and a second action such as changing the server).
Item {
    id: view

    property errorInfo info
    property string contextLabel
    property string actionLabel

    signal retry()
    signal action()

    readonly property bool dark: Material.theme === Material.Dark

    implicitWidth: 400 + 64
    implicitHeight: column.implicitHeight + 64

    ColumnLayout {
        id: column

        anchors.centerIn: parent
        width: Math.min(400, view.width - 64)
        spacing: 16

        Rectangle {
            id: badge

            Layout.alignment: Qt.AlignHCenter
            width: 112
            height: 112
            radius: width / 2
            color: Qt.rgba(view.info.color.r, view.info.color.g, view.info.color.b, 0.1)
            scale: 0

            MaterialIcon {
                anchors.centerIn: parent
                name: view.info.icon
                size: 64
                color: view.info.color
            }

            NumberAnimation on scale {
                from: 0
                to: 1
                duration: 500
                easing.type: Easing.OutElastic
            }
        }
        Label {
            textFormat: Text.PlainText
            text: view.info.title
            font.pixelSize: 24
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            text: view.info.message
            font.pixelSize: 16
            lineHeight: 1.5
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Rectangle {
            radius: 8
            color: view.dark ? "#2A2A2A" : "#F2F2F2"
            implicitHeight: contextText.implicitHeight + 24
            Layout.fillWidth: true

            Label {
                id: contextText
                textFormat: Text.PlainText

                anchors.fill: parent
                anchors.margins: 12
                text: "Kontext: " + view.contextLabel
                font.family: "monospace"
                font.pixelSize: 12
                color: view.dark ? "#BDBDBD" : "#616161"
                wrapMode: Text.Wrap
            }
        }
        Button {
            visible: view.info.isRetryable
            text: "Erneut versuchen"
            Accessible.onPressAction: clicked()
            onClicked: view.retry()
            Layout.fillWidth: true

            background: Rectangle {
                radius: 4
                color: view.info.color
                opacity: parent.pressed ? 0.8 : 1
            }

            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                MaterialIcon { name: "refresh"; size: 18; color: "white" }
                Label { text: "Erneut versuchen"; textFormat: Text.PlainText; color: "white"; font.bold: true }
                Item { Layout.fillWidth: true }
            }
        }
        Button {
            text: view.actionLabel
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: view.action()
            Layout.fillWidth: true

            background: Rectangle {
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: view.dark ? "#757575" : "#BDBDBD"
            }
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                MaterialIcon { name: "settings"; size: 18; color: Material.foreground }
                Label { text: view.actionLabel; textFormat: Text.PlainText }
                Item { Layout.fillWidth: true }
            }
        }
        Label {
            textFormat: Text.PlainText
            text: "Wenn das Problem weiterhin besteht, wenden Sie sich bitte an den Support."
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            opacity: 0.7
            Layout.fillWidth: true
        }
    }
}
