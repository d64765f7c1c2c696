pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The table map's header row: the avatar (opens the drawer), on wide screens the staff name over
// "KELVARION • Tischplan", the company logo, the view-mode buttons and the occupied count of the
// current section. What shows at which screen width is decided by the state's header rules.
ToolBar {
    id: bar

    required property TableMapScreenState map
    property real screenWidth: width
    readonly property var layout: map.headerLayout(screenWidth)
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    signal avatarClicked()

    implicitHeight: 64
    background: Rectangle {
        color: bar.theme.surface
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: bar.theme.divider
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12

        AbstractButton {
            id: avatar
            objectName: "mapAvatar"
            Accessible.name: "Menü öffnen"
            Accessible.role: Accessible.Button
            Accessible.onPressAction: clicked()
            onClicked: bar.avatarClicked()
            implicitWidth: avatarRow.implicitWidth
            implicitHeight: 44

            contentItem: Row {
                id: avatarRow
                spacing: 2
                Rectangle {
                    width: 40
                    height: 40
                    radius: 20
                    anchors.verticalCenter: parent.verticalCenter
                    color: bar.theme.primary
                    Label {
                        objectName: "avatarInitials"
                        anchors.centerIn: parent
                        text: bar.map.avatarInitials
                        textFormat: Text.PlainText
                        color: bar.theme.onPrimary
                        font.pixelSize: 15
                        font.bold: true
                    }
                }
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow_drop_down"
                    size: 20
                    color: "grey"
                }
            }
        }

        ColumnLayout {
            objectName: "staffTitle"
            visible: bar.layout.name
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            Layout.minimumWidth: 0
            spacing: 0
            Label {
                objectName: "staffName"
                Layout.fillWidth: true
                text: bar.map.staffName
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                Layout.fillWidth: true
                text: "KELVARION • Tischplan"
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "grey"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Item { Layout.fillWidth: true; Layout.preferredWidth: 1 }

        Item {
            objectName: "companyLogo"
            visible: bar.layout.logo && bar.map.logoState !== "none" && bar.map.logoState !== "loading"
            implicitHeight: 40
            implicitWidth: bar.map.logoState === "image" ? Math.min(logo.implicitWidth * 40 / Math.max(1, logo.implicitHeight), 200) : 56

            Image {
                id: logo
                anchors.fill: parent
                visible: bar.map.logoState === "image"
                source: bar.map.logoSource
                fillMode: Image.PreserveAspectFit
                asynchronous: false
            }
            Rectangle {
                objectName: "logoPlaceholder"
                anchors.fill: parent
                visible: bar.map.logoState === "placeholder"
                radius: 6
                color: Qt.rgba(0.5, 0.5, 0.5, 0.25)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "image"
                    size: 22
                    color: "grey"
                }
            }
        }

        Rectangle {
            objectName: "viewModeButtons"
            visible: bar.layout.viewButtons
            implicitWidth: modes.implicitWidth + 8
            implicitHeight: 44
            radius: 10
            color: Qt.rgba(0.5, 0.5, 0.5, 0.12)

            Row {
                id: modes
                anchors.centerIn: parent
                spacing: 4
                Repeater {
                    model: [
                        { mode: "grid", icon: "grid_view", name: "Rasteransicht" },
                        { mode: "plan", icon: "map", name: "Grundriss" },
                        { mode: "open", icon: "list_alt", name: "Offene Tische" }
                    ]
                    delegate: AbstractButton {
                        id: modeButton
                        required property var modelData
                        objectName: "viewMode-" + modelData.mode
                        visible: modelData.mode !== "plan" || bar.layout.planButton
                        readonly property bool current: bar.map.viewMode === modelData.mode
                        width: 36
                        height: 36
                        Accessible.name: modelData.name
                        Accessible.role: Accessible.Button
                        Accessible.description: current ? "Ausgewählt" : ""
                        Accessible.onPressAction: clicked()
                        onClicked: bar.map.setViewMode(modelData.mode)
                        background: Rectangle {
                            radius: 8
                            color: modeButton.current ? "#2196F3" : "transparent"
                        }
                        contentItem: MaterialIcon {
                            name: modeButton.modelData.icon
                            size: 20
                            color: modeButton.current ? "white" : "grey"
                        }
                    }
                }
            }
        }

        Item { Layout.fillWidth: true; Layout.preferredWidth: 1 }

        Rectangle {
            objectName: "occupiedBox"
            implicitWidth: countRow.implicitWidth + 20
            implicitHeight: 36
            radius: 18
            color: "transparent"
            border.width: 1
            border.color: bar.theme.divider
            Row {
                id: countRow
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "event_seat"
                    size: 18
                    color: bar.theme.primary
                }
                Label {
                    objectName: "occupiedCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: bar.map.occupiedCount + "/" + bar.map.tiles.count
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.bold: true
                }
            }
        }
    }

    // The logo is asked for once it could show (nothing is fetched on a narrow screen).
    function loadLogoWhenShown() {
        if (bar.layout.logo)
            bar.map.loadLogo()
    }
    onLayoutChanged: loadLogoWhenShown()
    Component.onCompleted: loadLogoWhenShown()
}
