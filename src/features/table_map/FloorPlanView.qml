pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Shapes
import Kelvarion.Pos

// The floor plan: the plan stretched to fill the panel in each direction on its own, the wall
// lines below the tables; every table's name keeps its size and stays upright however the plan
// is stretched or the table turned. A tap opens order entry; a long press on an occupied table
// opens its seat menu.
Rectangle {
    id: planView

    required property TableMapScreenState map
    readonly property themePalette theme: AppTheme.themeFor(Material.theme === Material.Dark)
    readonly property var plan: visible ? map.floorPlan : ({ empty: true })
    readonly property real scaleX: plan.empty ? 1 : width / plan.width
    readonly property real scaleY: plan.empty ? 1 : height / plan.height
    readonly property real labelSize: map.floorPlanLabelSize(width)

    color: theme.cardColor
    radius: 12

    Column {
        objectName: "floorPlanEmpty"
        anchors.centerIn: parent
        visible: planView.plan.empty
        spacing: 8
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "map"
            size: 64
            color: "grey"
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: "Keine Tischpositionen definiert"
            font.pointSize: 16
            font.weight: Font.DemiBold
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: "Tische müssen im Backoffice mit x/y Koordinaten\nkonfiguriert werden"
            font.pointSize: 12
            opacity: 0.7
        }
    }

    Item {
        id: canvas
        objectName: "floorPlanCanvas"
        visible: !planView.plan.empty
        width: planView.plan.width || 0
        height: planView.plan.height || 0
        transform: Scale { xScale: planView.scaleX; yScale: planView.scaleY }

        Repeater {
            model: planView.plan.empty ? [] : planView.plan.lines
            delegate: Shape {
                id: wall
                required property var modelData
                anchors.fill: parent
                ShapePath {
                    strokeColor: planView.theme.dark ? wall.modelData.darkColour : wall.modelData.colour
                    strokeWidth: wall.modelData.thickness
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    startX: wall.modelData.x1
                    startY: wall.modelData.y1
                    PathLine { x: wall.modelData.x2; y: wall.modelData.y2 }
                }
            }
        }

        Repeater {
            model: planView.plan.empty ? [] : planView.plan.markers
            delegate: Item {
                id: table
                required property var modelData
                objectName: "floorPlanTable"
                x: modelData.left
                y: modelData.top
                width: modelData.width
                height: modelData.height
                rotation: modelData.rotation

                Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: 2
                    anchors.bottomMargin: -2
                    radius: table.modelData.circle ? Math.min(width, height) / 2 : 8
                    color: table.modelData.border
                    opacity: 0.3
                }
                Rectangle {
                    anchors.fill: parent
                    radius: table.modelData.circle ? Math.min(width, height) / 2 : 8
                    color: table.modelData.fill
                    border.width: 3
                    border.color: table.modelData.border
                }
                Label {
                    id: tableName
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: table.modelData.name
                    font.bold: true
                    font.pixelSize: planView.labelSize
                    color: table.modelData.text
                    // Undo the plan's stretch and the table's turn around the label's centre.
                    transform: [
                        Scale {
                            origin.x: tableName.width / 2
                            origin.y: tableName.height / 2
                            xScale: 1 / planView.scaleX
                            yScale: 1 / planView.scaleY
                        },
                        Rotation {
                            origin.x: tableName.width / 2
                            origin.y: tableName.height / 2
                            angle: -table.modelData.rotation
                        }
                    ]
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: planView.map.openSeat(table.modelData.seatId)
                    onPressAndHold: {
                        if (table.modelData.occupied)
                            planView.map.longPressSeat(table.modelData.seatId)
                    }
                }
                Accessible.role: Accessible.Button
                Accessible.name: modelData.name
                Accessible.onPressAction: planView.map.openSeat(table.modelData.seatId)
            }
        }
    }
}
