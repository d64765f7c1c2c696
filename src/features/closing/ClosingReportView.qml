pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The report of one closing: title with the print button, the revenue on a green card, the
// cancellations, then the sections the screen state lists (payments, vouchers, taxes, the cash
// target, staff, special bookings, categories).
Flickable {
    id: view

    required property var report
    property bool printEnabled: false
    signal printClicked()

    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)

    ClosingColors { id: colours }

    contentWidth: width
    contentHeight: column.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: Math.min(view.width - 32, 900)
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            MaterialIcon {
                name: "assessment"
                size: 28
                color: colours.green
            }
            Label {
                textFormat: Text.PlainText
                objectName: "reportTitle"
                Layout.fillWidth: true
                text: view.report.title ?? ""
                font.pixelSize: 22
                font.bold: true
            }
            ClosingIconButton {
                objectName: "reportPrint"
                iconName: "print"
                iconColour: view.theme.onSurface
                tip: "Bon drucken"
                enabled: view.printEnabled
                onClicked: view.printClicked()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: hero.implicitHeight + 40
            radius: 16
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#2E7D32" }
                GradientStop { position: 1; color: "#66BB6A" }
            }
            ColumnLayout {
                id: hero
                anchors.fill: parent
                anchors.margins: 20
                spacing: 6
                Label {
                    textFormat: Text.PlainText
                    text: "Bruttoumsatz"
                    font.pixelSize: 14
                    color: "#E8F5E9"
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "heroRevenue"
                    text: view.report.revenue ?? ""
                    font.pixelSize: 38
                    font.bold: true
                    color: "white"
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    Repeater {
                        model: view.report.heroStats ?? []
                        delegate: ColumnLayout {
                            id: stat
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            spacing: 0
                            // Filling labels let the column take its equal share of the row.
                            Label {
                                textFormat: Text.PlainText
                                objectName: "heroValue"
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: stat.modelData.value
                                font.pixelSize: 18
                                font.bold: true
                                color: "white"
                            }
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: stat.modelData.label
                                font.pixelSize: 12
                                color: "#C8E6C9"
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            visible: (view.report.stornoText ?? "") !== ""
            Layout.fillWidth: true
            implicitHeight: 48
            radius: 10
            color: colours.tint(colours.red, 0.08)
            border.color: colours.red
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                spacing: 10
                MaterialIcon {
                    name: "cancel"
                    size: 22
                    color: colours.red
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "stornoText"
                    Layout.fillWidth: true
                    text: view.report.stornoText ?? ""
                    font.pixelSize: 15
                    font.bold: true
                    color: colours.red
                }
            }
        }

        Repeater {
            model: view.report.sections ?? []
            delegate: ClosingSection {
                required property var modelData
                Layout.fillWidth: true
                Layout.topMargin: 8
                sectionData: modelData
            }
        }
    }
}
