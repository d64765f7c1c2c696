import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// Server setup: the tenant name from the administration address becomes the till's server.
PlatformScaffold {
    id: screen
    property RoutePage page

    readonly property bool dark: Material.theme === Material.Dark
    readonly property color onPrimary: AppTheme.themeFor(dark).onPrimary

    backgroundColor: dark ? "#0B0C10" : "#EEF2F8"

    ServerSetupScreenState {
        id: setup
        page: screen.page
    }

    // The diagonal background gradient.
    Rectangle {
        anchors.centerIn: parent
        width: Math.hypot(parent.width, parent.height)
        height: width
        rotation: -45
        gradient: Gradient {
            GradientStop { position: 0.0; color: screen.dark ? "#1A2233" : "#E3ECFA" }
            GradientStop { position: 1.0; color: screen.dark ? "#07080B" : "#F7F9FC" }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        Rectangle {
            id: card
            objectName: "serverSetupCard"
            width: Math.min(520, scroller.width - 48)
            height: column.implicitHeight + 64
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - height) / 2)
            radius: 24
            color: screen.dark ? "#16181D" : "#FFFFFF"
            border.color: screen.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)

            ColumnLayout {
                id: column
                x: 32
                y: 32
                width: card.width - 64
                spacing: 14

                AppLogo {
                    sourceSize: Qt.size(96, 96)
                    Layout.preferredWidth: 96
                    Layout.preferredHeight: 96
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    textFormat: Text.PlainText
                    text: "Kasse verbinden"
                    font.pixelSize: 28
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "serverSetupSubtitle"
                    text: setup.preConfigured ? "Server-URL wurde automatisch konfiguriert..."
                                              : "Geben Sie den Namen aus Ihrer Administrations-Adresse ein."
                    color: setup.preConfigured ? "#2E7D32" : (screen.dark ? "#A0A4AC" : "#6B7280")
                    font.pixelSize: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                // Made only where it shows: the first screen builds nothing it does not show.
                Loader {
                    active: setup.preConfigured
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: Rectangle {
                        implicitHeight: preRow.implicitHeight + 20
                        radius: 10
                        color: Qt.rgba(0.26, 0.63, 0.28, 0.14)
                        RowLayout {
                            id: preRow
                            anchors.fill: parent
                            anchors.margins: 10
                            MaterialIcon { name: "check_circle"; size: 18; color: "#2E7D32" }
                            Label {
                                textFormat: Text.PlainText
                                text: "Server-URL wurde aus Build-Konfiguration geladen"
                                font.pixelSize: 12
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    text: "Name Ihrer Kelvarion-Adresse"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    Layout.topMargin: 6
                }
                PlatformTextField {
                    id: nameField
                    objectName: "tenantField"
                    hint: "name-aus-ihrer-adresse"
                    leadingIcon: "storefront"
                    radius: 14
                    errorText: setup.fieldError.length > 0 ? setup.fieldError : setup.errorText
                    Layout.fillWidth: true
                    accessibleName: "Name Ihrer Kelvarion-Adresse"
                    onTextEdited: {
                        setup.input = nameField.text
                        if (nameField.text !== setup.input) {
                            nameField.text = setup.input
                            nameField.input.cursorPosition = nameField.text.length
                        }
                    }
                    onAccepted: setup.connectServer()
                    Connections {
                        target: setup
                        function onInputChanged() {
                            if (nameField.input.text !== setup.input)
                                nameField.input.text = setup.input
                        }
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    text: "Das ist der Teil vor „." + setup.hostingDomain + "“ in der Adresse Ihrer Administrationsoberfläche."
                    color: screen.dark ? "#A0A4AC" : "#6B7280"
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Loader {
                    active: setup.previewAddress.length > 0
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: Rectangle {
                        implicitHeight: previewRow.implicitHeight + 16
                        radius: 8
                        color: screen.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04)
                        RowLayout {
                            id: previewRow
                            anchors.fill: parent
                            anchors.margins: 8
                            spacing: 8
                            MaterialIcon { name: "link"; size: 16; color: screen.Material.foreground; opacity: 0.6 }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "previewAddress"
                                text: setup.previewAddress
                                font.family: "monospace"
                                font.pixelSize: 12
                                elide: Text.ElideMiddle
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "serverSetupError"
                    visible: setup.errorText.length > 0
                    text: setup.errorText
                    color: "#D32F2F"
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: tipRow.implicitHeight + 24
                    radius: 12
                    color: screen.dark ? Qt.rgba(0.13, 0.45, 0.85, 0.18) : "#E8F1FD"
                    RowLayout {
                        id: tipRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10
                        MaterialIcon {
                            name: "lightbulb"
                            size: 20
                            color: "#1E6FD9"
                            Layout.alignment: Qt.AlignTop
                        }
                        Label {
                            textFormat: Text.PlainText
                            text: "Tipp: Öffnen Sie am Computer Ihre Administrationsoberfläche und übernehmen Sie genau den Namen aus der Adresszeile. Beispiel: Bei "
                                  + setup.exampleAddress + " geben Sie „meinbetrieb“ ein."
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                }
                PlatformButton {
                    objectName: "connectButton"
                    text: "Verbinden"
                    hasAction: !setup.busy
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    contentItem: Item {
                        implicitHeight: 24
                        ButtonBusyIndicator {
                            anchors.centerIn: parent
                            busy: setup.busy
                            color: screen.onPrimary
                        }
                        Row {
                            anchors.centerIn: parent
                            visible: !setup.busy
                            spacing: 8
                            Label {
                                textFormat: Text.PlainText
                                text: "Verbinden"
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
                    onClicked: setup.connectServer()
                }
            }
        }
    }
}
