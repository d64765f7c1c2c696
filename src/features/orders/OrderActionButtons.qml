pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The action buttons of an order, each as wide as its column: filled in the theme's primary
// colour, outlined in red (cancel) or outlined.
Column {
    id: buttons

    property var actions: []
    signal actionClicked(string action)

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    OrderColors { id: colours }

    spacing: 8
    PageActions.marked: true

    Repeater {
        model: buttons.actions
        delegate: Button {
            id: button
            required property var modelData
            objectName: "action_" + modelData.action
            width: buttons.width
            text: modelData.text
            enabled: modelData.enabled
            highlighted: modelData.style === "filled"
            readonly property color foreground: highlighted ? buttons.theme.onPrimary
                                                            : (modelData.style === "danger" ? colours.red : button.Material.foreground)
            Accessible.description: enabled ? "" : "deaktiviert"
            Accessible.onPressAction: clicked()
            contentItem: Item {
                implicitWidth: content.implicitWidth
                implicitHeight: content.implicitHeight
                RowLayout {
                    id: content
                    anchors.centerIn: parent
                    spacing: 8
                    MaterialIcon {
                        name: button.modelData.icon
                        size: 20
                        color: button.foreground
                    }
                    Label {
                        text: button.text
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.bold: true
                        color: button.foreground
                    }
                }
            }
            background: Rectangle {
                implicitHeight: 44
                radius: 8
                color: button.highlighted ? (button.down ? Qt.darker(buttons.theme.primary, 1.1) : buttons.theme.primary)
                                          : (button.down ? colours.tint(colours.grey, 0.15) : "transparent")
                border.width: button.highlighted ? 0 : 1
                border.color: button.modelData.style === "danger" ? colours.red : colours.tint(colours.grey, 0.6)
            }
            opacity: enabled ? 1 : 0.5
            onClicked: buttons.actionClicked(modelData.action)
        }
    }
}
