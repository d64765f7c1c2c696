pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// Staff selection: who works at this till. Members with a POS PIN confirm it on the keypad.
PlatformScaffold {
    id: screen
    property RoutePage page

    readonly property bool dark: Material.theme === Material.Dark
    readonly property color onPrimary: AppTheme.themeFor(dark).onPrimary
    readonly property bool compact: selection.isCompact(width)
    readonly property EntryBranding branding: selection.branding
    readonly property bool heroShown: branding !== null && branding.hasHeroImage
    readonly property bool showContent: !selection.sessionLoading && selection.sessionError.length === 0
                                        && selection.hasBranch

    backgroundColor: dark ? "#000000" : "#EEF2F7"
    font.family: "Geist"

    StaffSelectionScreenState {
        id: selection
        page: screen.page
    }

    PlatformLoadingIndicator {
        anchors.centerIn: parent
        visible: selection.sessionLoading || (!selection.hasBranch && selection.sessionError.length === 0)
    }
    Label {
        textFormat: Text.PlainText
        objectName: "sessionError"
        anchors.centerIn: parent
        visible: !selection.sessionLoading && selection.sessionError.length > 0
        text: "Fehler: " + selection.sessionError
    }

    // Behind the whole page.
    background: Rectangle {
        color: screen.backgroundColor

        EntryBackground {
            id: backdrop
            anchors.fill: parent
            visible: screen.showContent
            dark: screen.dark
            hasHeroImage: screen.heroShown
            heroSource: screen.branding ? screen.branding.heroSource : ""
        }
    }

    PlatformLoadingIndicator {
        anchors.centerIn: parent
        visible: screen.showContent && selection.staffLoading
    }
    Label {
        textFormat: Text.PlainText
        objectName: "staffError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        visible: screen.showContent && !selection.staffLoading && selection.staffError.length > 0
        text: "Fehler: " + selection.staffError
        wrapMode: Text.Wrap
        color: screen.heroShown ? "white" : screen.Material.foreground
    }

    // No staff for this branch.
    Rectangle {
        objectName: "noStaffCard"
        visible: screen.showContent && !selection.staffLoading && selection.staffError.length === 0
                 && selection.staffCount === 0
        anchors.centerIn: parent
        width: Math.min(500, parent.width - 48)
        height: noStaffColumn.implicitHeight + 96
        radius: 16
        color: screen.dark ? "#1E1F23" : "#FCFCFD"
        border.color: screen.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.06)

        ColumnLayout {
            id: noStaffColumn
            x: 48
            y: 48
            width: parent.width - 96
            spacing: 12
            MaterialIcon {
                name: "group_off"
                size: 64
                color: screen.Material.foreground
                opacity: 0.5
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                textFormat: Text.PlainText
                text: "Keine Mitarbeiter gefunden"
                font.family: "Geist"
                font.pixelSize: 24
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                textFormat: Text.PlainText
                text: "Für diesen Standort sind keine Mitarbeiter konfiguriert."
                font.family: "Geist"
                font.pixelSize: 16
                color: screen.dark ? "#9AA0A8" : "#6B7280"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            PlatformButton {
                objectName: "otherBranchButton"
                text: "Anderen Standort wählen"
                font.family: "Geist"
                icon.source: ""
                Layout.fillWidth: true
                Layout.topMargin: 12
                contentItem: Item {
                    implicitHeight: 24
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        MaterialIcon { name: "swap_horiz"; size: 20; color: screen.onPrimary; anchors.verticalCenter: parent.verticalCenter }
                        Label {
                            textFormat: Text.PlainText
                            text: "Anderen Standort wählen"
                            color: screen.onPrimary
                            font.family: "Geist"
                            font.pixelSize: 16
                            font.bold: true
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                onClicked: selection.changeBranch()
            }
            EntryOutlinedButton {
                objectName: "noStaffLogoutButton"
                text: "Abmelden"
                iconName: "logout"
                Layout.fillWidth: true
                onClicked: selection.logout()
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: screen.showContent && !selection.staffLoading && selection.staffError.length === 0
                 && selection.staffCount > 0
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        FrostedCard {
            id: card
            objectName: "staffCard"
            width: Math.min(760, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)
            padding: screen.compact ? 24 : 40
            dark: screen.dark
            blurBehind: screen.heroShown && screen.branding.heroSource !== ""
            backdrop: backdrop.heroImage
            scrollOffset: scroller.contentY

            ColumnLayout {
                id: cardColumn
                width: parent.width
                spacing: 0

                EntryHeader {
                    Layout.fillWidth: true
                    dark: screen.dark
                    compact: screen.compact
                    title: selection.title
                    titleSize: screen.compact ? 20 : 24
                    subtitle: "Wer bedient heute?"
                    countIcon: "badge"
                    count: selection.staffCount
                    countName: "staffCount"
                }

                GridLayout {
                    id: grid
                    objectName: "staffGrid"
                    readonly property int columnCount: selection.staffColumns(cardColumn.width)
                    readonly property real tileWidth: (cardColumn.width - (columnCount - 1) * 12) / columnCount
                    Layout.fillWidth: true
                    Layout.topMargin: screen.compact ? 22 : 30
                    columns: columnCount
                    columnSpacing: 12
                    rowSpacing: 12

                    Repeater {
                        model: selection.staff
                        delegate: ItemDelegate {
                            id: tile
                            required property var modelData
                            required property int index
                            readonly property color avatarColor: selection.avatarColor(index)
                            objectName: "staff-" + modelData.id
                            text: modelData.fullName
                            Layout.preferredWidth: grid.tileWidth
                            Layout.preferredHeight: grid.tileWidth / (screen.compact ? 0.82 : 0.92)
                            padding: 10
                            Accessible.onPressAction: clicked()
                            background: Rectangle {
                                radius: 18
                                color: tile.down ? (screen.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.07))
                                                 : (screen.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(1, 1, 1, 0.7))
                                border.color: screen.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.07)
                            }
                            contentItem: ColumnLayout {
                                spacing: 6
                                Item { Layout.fillHeight: true }
                                Item {
                                    Layout.preferredWidth: 56
                                    Layout.preferredHeight: 56
                                    Layout.alignment: Qt.AlignHCenter
                                    Rectangle {
                                        anchors.fill: parent
                                        anchors.topMargin: 4
                                        radius: 28
                                        color: Qt.rgba(tile.avatarColor.r, tile.avatarColor.g, tile.avatarColor.b, 0.25)
                                        scale: 1.08
                                    }
                                    Rectangle {
                                        objectName: "avatar"
                                        property color avatarColor: tile.avatarColor
                                        anchors.fill: parent
                                        radius: 28
                                        gradient: Gradient {
                                            orientation: Gradient.Horizontal
                                            GradientStop { position: 0.0; color: Qt.rgba(tile.avatarColor.r, tile.avatarColor.g, tile.avatarColor.b, 0.86) }
                                            GradientStop { position: 1.0; color: tile.avatarColor }
                                        }
                                        Label {
                                            textFormat: Text.PlainText
                                            anchors.centerIn: parent
                                            text: tile.modelData.initials
                                            color: "white"
                                            font.family: "Geist"
                                            font.pixelSize: 20
                                            font.weight: Font.ExtraBold
                                        }
                                    }
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    text: tile.modelData.firstName
                                    font.family: "Geist"
                                    font.pixelSize: 14
                                    font.bold: true
                                    elide: Text.ElideRight
                                    horizontalAlignment: Text.AlignHCenter
                                    Layout.fillWidth: true
                                    Layout.topMargin: 4
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    text: tile.modelData.lastName
                                    font.family: "Geist"
                                    font.pixelSize: 12
                                    color: screen.dark ? "#9AA0A8" : "#6B7280"
                                    elide: Text.ElideRight
                                    horizontalAlignment: Text.AlignHCenter
                                    Layout.fillWidth: true
                                }
                                MaterialIcon {
                                    name: "arrow_forward"
                                    size: 16
                                    color: screen.Material.foreground
                                    opacity: 0.35
                                    Layout.alignment: Qt.AlignHCenter
                                }
                                Item { Layout.fillHeight: true }
                            }
                            onClicked: selection.selectStaff(modelData.id)
                        }
                    }
                }

                EntryOutlinedButton {
                    objectName: selection.severalBranches ? "changeBranchButton" : "logoutButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 18
                    text: selection.severalBranches ? "Standort wechseln" : "Abmelden"
                    iconName: selection.severalBranches ? "swap_horiz" : "logout"
                    onClicked: selection.severalBranches ? selection.changeBranch() : selection.logout()
                }
            }
        }
    }
}
