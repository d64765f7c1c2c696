pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvarion.Pos

// The catalogue of the order screen: the meta-category and category tabs and the product tiles,
// either one category as a grid (tab mode) or every category of the meta category as sections
// (all-categories mode), as the device's switch says.
Item {
    id: browserView

    property CatalogueBrowserState browser
    property themePalette theme

    readonly property bool failed: browser !== null && browser.presentation === "error"
    readonly property bool allCategories: browser !== null && browser.presentation === "all"
    readonly property bool waiting: browser !== null && browser.waitingForCategories

    objectName: "catalogueBrowser"

    ColumnLayout {
        anchors.fill: parent
        visible: !browserView.failed && !browserView.waiting
        spacing: 0

        MetaCategoryTabRow {
            Layout.fillWidth: true
            Layout.preferredHeight: 70
            visible: browserView.browser !== null && browserView.browser.metaTabs.length > 0
            browser: browserView.browser
            theme: browserView.theme
        }
        CategoryTabRow {
            Layout.fillWidth: true
            Layout.preferredHeight: 70
            visible: !browserView.allCategories
            browser: browserView.browser
            theme: browserView.theme
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            // Tab mode: one grid, built as it scrolls.
            GridView {
                id: grid
                objectName: "productGrid"
                readonly property int columns: browserView.browser ? browserView.browser.tileColumns(width - 8) : 1
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.topMargin: 12
                anchors.bottomMargin: 12
                // The cells carry the 8 between tiles on their right: the grid reaches 8 further.
                anchors.rightMargin: 4
                visible: !browserView.allCategories && !(browserView.browser && browserView.browser.showNoProducts)
                cellWidth: Math.floor(width / columns)
                cellHeight: (cellWidth - 8) / 1.1 + 8
                model: browserView.browser ? browserView.browser.products : null
                delegate: Item {
                    id: cell
                    required property string productId
                    required property string label
                    required property string depositBadge
                    required property string priceText
                    required property string tileColor
                    required property int quantity
                    width: grid.cellWidth
                    height: grid.cellHeight
                    ProductTile {
                        width: parent.width - 8
                        height: parent.height - 8
                        theme: browserView.theme
                        productId: cell.productId
                        label: cell.label
                        depositBadge: cell.depositBadge
                        priceText: cell.priceText
                        tileColor: cell.tileColor
                        quantity: cell.quantity
                        onTapped: tapped => browserView.browser.tapProduct(tapped)
                        onLongPressed: pressed => browserView.browser.longPressProduct(pressed)
                    }
                }
            }

            // All-categories mode: one section per category, each a whole grid under its heading.
            ListView {
                id: sectionList
                objectName: "productSections"
                anchors.fill: parent
                anchors.margins: 12
                visible: browserView.allCategories && !(browserView.browser && browserView.browser.showNoProducts)
                model: browserView.browser ? browserView.browser.sections : null
                spacing: 0
                delegate: Column {
                    id: section
                    required property string categoryId
                    required property string name
                    required property string icon
                    required property string sectionColor
                    required property ProductTileModel tiles
                    readonly property color tint: sectionColor !== "" ? sectionColor : browserView.theme.primary
                    readonly property int columns: browserView.browser.tileColumns(width)
                    readonly property real tileWidth: (width - 8 * (columns - 1)) / columns

                    objectName: "section_" + categoryId
                    width: sectionList.width
                    spacing: 8
                    bottomPadding: 16

                    RowLayout {
                        width: parent.width
                        spacing: 8
                        CategoryIconText {
                            text: section.icon
                            size: 20
                            color: section.tint
                        }
                        Label {
                            objectName: "sectionHeading"
                            textFormat: Text.PlainText
                            text: section.name
                            font.pixelSize: 18
                            font.bold: true
                            color: section.tint
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 2
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: Qt.rgba(section.tint.r, section.tint.g, section.tint.b, 0.3) }
                                GradientStop { position: 1; color: "transparent" }
                            }
                        }
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: section.tiles
                            delegate: ProductTile {
                                width: section.tileWidth
                                height: section.tileWidth / 1.1
                                theme: browserView.theme
                                onTapped: tapped => browserView.browser.tapProduct(tapped)
                                onLongPressed: pressed => browserView.browser.longPressProduct(pressed)
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "noProducts"
                visible: browserView.browser !== null && browserView.browser.showNoProducts
                anchors.centerIn: parent
                width: noProductsLabel.implicitWidth + 48
                height: noProductsLabel.implicitHeight + 32
                radius: 12
                color: "transparent"
                border.color: browserView.theme.divider
                Label {
                    id: noProductsLabel
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: "Keine Produkte gefunden"
                    font.pixelSize: 16
                    opacity: 0.7
                }
            }
        }
    }

    Column {
        objectName: "waitingForCategories"
        visible: browserView.waiting && !browserView.failed
        anchors.centerIn: parent
        spacing: 16
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
        }
        Label {
            textFormat: Text.PlainText
            text: "Kategorien werden geladen..."
        }
    }

    // The device's switch could not be read: the screen's error view in place of the catalogue.
    PlainBuildErrorView {
        objectName: "presentationError"
        visible: browserView.failed
        anchors.fill: parent
        errorText: browserView.browser ? browserView.browser.presentationErrorText : ""
    }
}
