pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// Branch selection: the account's branches as cards; a single branch is chosen by itself.
PlatformScaffold {
    id: screen
    property RoutePage page

    readonly property bool dark: Material.theme === Material.Dark
    readonly property EntryBranding branding: selection.branding
    readonly property bool heroShown: branding !== null && branding.hasHeroImage
    readonly property bool showCard: !selection.sessionLoading && selection.sessionError.length === 0
                                     && !selection.autoSelecting

    backgroundColor: dark ? "#000000" : "#EEF2F7"
    font.family: "Geist"

    BranchSelectionScreenState {
        id: selection
        page: screen.page
    }

    PlatformLoadingIndicator {
        anchors.centerIn: parent
        visible: selection.sessionLoading || selection.autoSelecting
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
            visible: screen.showCard
            dark: screen.dark
            hasHeroImage: screen.heroShown
            heroSource: screen.branding ? screen.branding.heroSource : ""
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: screen.showCard
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        FrostedCard {
            id: card
            objectName: "branchCard"
            width: Math.min(720, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)
            padding: scroller.width < 600 ? 24 : 40
            dark: screen.dark
            blurBehind: screen.heroShown && screen.branding.heroSource !== ""
            backdrop: backdrop.heroImage
            scrollOffset: scroller.contentY

            ColumnLayout {
                width: parent.width
                spacing: 12

                EntryHeader {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 18
                    dark: screen.dark
                    title: "Standort wählen"
                    subtitle: "Wo wird heute gearbeitet?"
                    countIcon: "storefront"
                    count: selection.branchCount
                    countName: "branchCount"
                }

                Repeater {
                    model: selection.branches
                    delegate: ItemDelegate {
                        id: branchCard
                        required property var modelData
                        required property int index
                        objectName: "branch-" + modelData.id
                        text: modelData.name
                        Layout.fillWidth: true
                        implicitHeight: 82
                        padding: 14
                        Accessible.onPressAction: clicked()
                        background: Rectangle {
                            radius: 18
                            color: branchCard.down ? (screen.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.07))
                                                   : (screen.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.025))
                            border.color: screen.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.07)
                        }
                        contentItem: RowLayout {
                            spacing: 16
                            Rectangle {
                                Layout.preferredWidth: 54
                                Layout.preferredHeight: 54
                                radius: 14
                                gradient: Gradient {
                                    orientation: Gradient.Horizontal
                                    GradientStop { position: 0.0; color: "#42A5F5" }
                                    GradientStop { position: 1.0; color: "#1565C0" }
                                }
                                MaterialIcon {
                                    anchors.centerIn: parent
                                    name: "storefront"
                                    size: 28
                                    color: "white"
                                }
                            }
                            Label {
                                textFormat: Text.PlainText
                                text: branchCard.modelData.name
                                font.family: "Geist"
                                font.pixelSize: 17
                                font.bold: true
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            MaterialIcon {
                                name: "chevron_right"
                                size: 24
                                color: screen.Material.foreground
                                opacity: 0.45
                            }
                        }
                        onClicked: selection.selectBranch(modelData.id)
                    }
                }

                EntryOutlinedButton {
                    objectName: "logoutButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: "Abmelden"
                    iconName: "logout"
                    onClicked: selection.logout()
                }
            }
        }
    }
}
