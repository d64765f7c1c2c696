import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvarion.Pos

// The date picker of the pre-order time menu: the chosen day in words, a month at a time with
// arrows that stop at the first and last selectable month, days outside the range greyed out and
// not tappable, "Abbrechen" and "OK".
// No "pragma ComponentBehavior: Bound" in this file: Qt 6.4's MonthGrid sets a context property on
// each day cell, which a bound component's internal context refuses with a warning per cell.
Pane {
    id: view

    required property PreOrderDatePickerState dialog
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property var german: Qt.locale("de_DE")

    width: 360
    padding: 20
    Material.elevation: 8
    background: Rectangle {
        radius: 16
        color: view.theme.dialogColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label {
            text: "Datum auswählen"
            textFormat: Text.PlainText
            font.pixelSize: 13
            opacity: 0.7
        }
        Label {
            objectName: "pickedDate"
            text: view.dialog.selectedText
            textFormat: Text.PlainText
            font.pixelSize: 24
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: view.theme.divider
        }
        RowLayout {
            Layout.fillWidth: true
            IconToolButton {
                objectName: "previousMonth"
                iconName: "chevron_left"
                iconColour: view.theme.onSurface
                tip: "Vorheriger Monat"
                enabled: view.dialog.canGoBack
                onClicked: view.dialog.previousMonth()
            }
            Label {
                objectName: "monthTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: view.dialog.monthTitle
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            IconToolButton {
                objectName: "nextMonth"
                iconName: "chevron_right"
                iconColour: view.theme.onSurface
                tip: "Nächster Monat"
                enabled: view.dialog.canGoForward
                onClicked: view.dialog.nextMonth()
            }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            locale: view.german
            delegate: Label {
                required property var model
                text: model.shortName
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12
                opacity: 0.6
            }
        }
        MonthGrid {
            id: grid
            objectName: "dayGrid"
            Layout.fillWidth: true
            locale: view.german
            year: view.dialog.shownYear
            month: view.dialog.shownMonth - 1
            delegate: Item {
                id: cell
                required property var model
                readonly property int day: model.day
                readonly property int month: model.month
                readonly property int year: model.year
                readonly property bool today: model.today
                readonly property bool inMonth: month === grid.month
                readonly property bool selectable: inMonth && view.dialog.selectable(year, month + 1, day)
                readonly property bool selected: inMonth && view.dialog.selectedYear === year
                                                 && view.dialog.selectedMonth === month + 1 && view.dialog.selectedDay === day
                implicitWidth: 40
                implicitHeight: 40
                PageActions.marked: cell.selectable
                Accessible.role: Accessible.Button
                Accessible.name: inMonth ? String(day) : ""
                Accessible.description: selectable ? "" : "deaktiviert"
                Accessible.onPressAction: if (selectable) view.dialog.select(year, month + 1, day)

                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    visible: cell.inMonth
                    color: cell.selected ? view.theme.primary : "transparent"
                    border.width: cell.today && !cell.selected ? 1 : 0
                    border.color: view.theme.primary
                    Label {
                        anchors.centerIn: parent
                        text: String(cell.day)
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        color: cell.selected ? view.theme.onPrimary : view.theme.onSurface
                        opacity: cell.selectable ? 1 : 0.3
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: cell.selectable
                    onClicked: view.dialog.select(cell.year, cell.month + 1, cell.day)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "cancelDate"
                text: "Abbrechen"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.cancel()
            }
            Button {
                objectName: "confirmDate"
                text: "OK"
                flat: true
                Accessible.onPressAction: clicked()
                onClicked: view.dialog.confirm()
            }
        }
    }
}
