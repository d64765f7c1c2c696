pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// One section of a closing as the screen state lists it: its grey heading, a card of its rows
// (tinted for the cash target) and its note below.
ColumnLayout {
    id: section

    required property var sectionData
    readonly property bool cashTarget: sectionData.kind === "cashTarget"
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    ClosingColors { id: colours }

    spacing: 8

    Label {
        textFormat: Text.PlainText
        objectName: "sectionHeading"
        text: section.sectionData.heading
        font.pixelSize: 13
        font.weight: Font.DemiBold
        font.letterSpacing: 0.5
        color: colours.grey
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight + 24
        radius: section.theme.cardRadius
        color: section.cashTarget ? (section.theme.dark ? "#37474F" : "#E3F2FD") : section.theme.cardColor
        border.color: section.theme.cardBorder
        ColumnLayout {
            id: rows
            anchors.fill: parent
            anchors.margins: 12
            spacing: 0
            Repeater {
                model: section.sectionData.rows
                delegate: ClosingDetailRow {
                    required property var modelData
                    Layout.fillWidth: true
                    rowData: modelData
                }
            }
        }
    }
    RowLayout {
        visible: section.sectionData.note !== ""
        spacing: 6
        MaterialIcon {
            name: "info"
            size: 16
            color: colours.grey
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: section.sectionData.note
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: colours.grey
        }
    }
}
