import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The login page: a greeting, the business's name, the server in use, user name and password.
// After a login the router leads on by itself.
PlatformScaffold {
    id: screen
    property RoutePage page

    readonly property bool dark: Material.theme === Material.Dark
    readonly property color onPrimary: AppTheme.themeFor(dark).onPrimary
    readonly property EntryBranding branding: login.branding
    readonly property bool heroShown: branding !== null && branding.hasHeroImage

    backgroundColor: dark ? "#000000" : "#EEF1F6"

    LoginScreenState {
        id: login
        page: screen.page
    }

    function submit() {
        login.login(userField.text, passwordField.text)
    }

    // Behind the whole page.
    background: Rectangle {
        color: screen.backgroundColor

        EntryBackground {
            id: backdrop
            anchors.fill: parent
            dark: screen.dark
            hasHeroImage: screen.heroShown
            heroSource: screen.branding ? screen.branding.heroSource : ""
            centreShade: 0.20
            edgeShade: 0.68
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        FrostedCard {
            id: card
            objectName: "loginCard"
            width: Math.min(430, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)
            radius: 24
            padding: 32
            dark: screen.dark
            blurBehind: screen.heroShown && screen.branding.heroSource !== ""
            backdrop: backdrop.heroImage
            scrollOffset: scroller.contentY
            opacityOverHero: 0.80
            opacityPlain: 0.94

            ColumnLayout {
                width: parent.width
                spacing: 12

                AppLogo {
                    sourceSize: Qt.size(76, 76)
                    Layout.preferredWidth: 76
                    Layout.preferredHeight: 76
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "greeting"
                    text: login.greeting
                    font.family: "Geist"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    opacity: 0.75
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "displayName"
                    text: screen.branding ? screen.branding.displayName : "Kelvarion POS"
                    font.family: "Geist"
                    font.pixelSize: 28
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Label {
                    textFormat: Text.PlainText
                    text: "Kelvarion POS"
                    font.family: "Geist"
                    font.pixelSize: 13
                    opacity: 0.6
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: -8
                }
                Rectangle {
                    objectName: "serverLine"
                    visible: login.serverHost.length > 0
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: serverRow.implicitWidth + 24
                    implicitHeight: 28
                    radius: 14
                    color: screen.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
                    Row {
                        id: serverRow
                        anchors.centerIn: parent
                        spacing: 8
                        Rectangle {
                            width: 8; height: 8; radius: 4
                            color: "#43A047"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "serverHost"
                            text: login.serverHost
                            font.pixelSize: 12
                        }
                    }
                }
                Rectangle {
                    objectName: "loginError"
                    visible: login.errorText.length > 0
                    Layout.fillWidth: true
                    implicitHeight: errorRow.implicitHeight + 20
                    radius: 12
                    color: Qt.rgba(0.83, 0.18, 0.18, screen.dark ? 0.22 : 0.10)
                    border.color: Qt.rgba(0.83, 0.18, 0.18, 0.4)
                    RowLayout {
                        id: errorRow
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 10
                        MaterialIcon { name: "error_outline"; size: 20; color: "#D32F2F" }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "loginErrorText"
                            text: login.errorText
                            color: screen.dark ? "#FF8A80" : "#B71C1C"
                            font.pixelSize: 14
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                }
                PlatformTextField {
                    id: userField
                    objectName: "usernameField"
                    label: "Benutzername"
                    hint: "Benutzername"
                    leadingIcon: "person_outline"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    onAccepted: passwordField.input.forceActiveFocus()
                }
                PlatformTextField {
                    id: passwordField
                    objectName: "passwordField"
                    label: "Passwort"
                    hint: "Passwort"
                    leadingIcon: "lock_outline"
                    hiddenText: login.passwordHidden
                    Layout.fillWidth: true
                    onAccepted: screen.submit()
                    trailing: Component {
                        ToolButton {
                            objectName: "passwordVisibilityButton"
                            Accessible.name: login.passwordHidden ? "Passwort anzeigen" : "Passwort verbergen"
                            Accessible.onPressAction: clicked()
                            contentItem: MaterialIcon {
                                name: login.passwordHidden ? "visibility" : "visibility_off"
                                size: 22
                                color: screen.Material.foreground
                                opacity: 0.7
                            }
                            onClicked: login.togglePasswordHidden()
                        }
                    }
                }
                PlatformButton {
                    objectName: "loginButton"
                    text: "Anmelden"
                    hasAction: !login.loggingIn
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    contentItem: Item {
                        implicitHeight: 24
                        ButtonBusyIndicator {
                            anchors.centerIn: parent
                            busy: login.loggingIn
                            color: screen.onPrimary
                        }
                        Row {
                            anchors.centerIn: parent
                            visible: !login.loggingIn
                            spacing: 8
                            Label {
                                textFormat: Text.PlainText
                                text: "Anmelden"
                                color: screen.onPrimary
                                font.pixelSize: 16
                                font.bold: true
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            MaterialIcon {
                                name: "arrow_forward"
                                size: 20
                                color: screen.onPrimary
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                    onClicked: screen.submit()
                }
                Button {
                    objectName: "changeBusinessButton"
                    text: "Betrieb wechseln"
                    flat: true
                    Layout.alignment: Qt.AlignHCenter
                    icon.width: 0
                    Accessible.onPressAction: clicked()
                    contentItem: Row {
                        spacing: 6
                        MaterialIcon {
                            name: "swap_horiz"
                            size: 18
                            color: screen.Material.accent
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            textFormat: Text.PlainText
                            text: "Betrieb wechseln"
                            color: screen.Material.accent
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    onClicked: login.changeBusiness()
                }
            }
        }
    }
}
