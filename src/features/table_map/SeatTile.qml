import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// One seat of the grid: name, "Besetzt"/"Frei", for an occupied seat the time since the last
// order and the waiter's initials, in the colours of how long the table has been waiting. The
// values and colours come from the state's tile model; names are shown as plain text.
AbstractButton {
    id: tile

    required property string seatId
    required property string name
    required property bool occupied
    required property string statusText
    required property string durationText
    required property string initials
    required property string accessibleText
    required property string fillColour
    required property string borderColour
    required property string textColour
    required property string statusColour
    required property string accentColour
    required property string badgeFillColour
    required property string badgeBorderColour

    PageActions.marked: true
    property int nameSize: 28
    property int statusSize: 12
    property int durationSize: 11

    signal opened(string seatId)
    signal longPressed(string seatId)

    objectName: "seat-" + seatId
    text: name
    Accessible.role: Accessible.Button
    Accessible.description: accessibleText
    Accessible.onPressAction: clicked()
    onClicked: opened(seatId)
    onPressAndHold: longPressed(seatId)

    background: Rectangle {
        radius: 12
        color: tile.fillColour
        border.width: 2
        border.color: tile.borderColour
        opacity: tile.pressed ? 0.75 : 1
    }

    contentItem: Item {
        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: 4

            Label {
                objectName: "seatName"
                Layout.fillWidth: true
                text: tile.name
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: tile.nameSize
                font.bold: true
                color: tile.textColour
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                objectName: "seatStatus"
                Layout.fillWidth: true
                text: tile.statusText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: tile.statusSize
                font.weight: Font.Medium
                color: tile.statusColour
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 6
                visible: tile.occupied && (tile.durationText !== "" || tile.initials !== "")

                Label {
                    objectName: "seatDuration"
                    visible: tile.durationText !== ""
                    text: tile.durationText
                    textFormat: Text.PlainText
                    font.pixelSize: tile.durationSize
                    font.weight: Font.DemiBold
                    color: tile.accentColour
                }
                Rectangle {
                    objectName: "seatInitials"
                    visible: tile.initials !== ""
                    implicitWidth: initialsLabel.implicitWidth + 10
                    implicitHeight: initialsLabel.implicitHeight + 4
                    radius: height / 2
                    color: tile.badgeFillColour
                    border.width: 1
                    border.color: tile.badgeBorderColour

                    Label {
                        id: initialsLabel
                        anchors.centerIn: parent
                        text: tile.initials
                        textFormat: Text.PlainText
                        font.pixelSize: tile.durationSize
                        font.bold: true
                        color: tile.textColour
                    }
                }
            }
        }
    }
}
