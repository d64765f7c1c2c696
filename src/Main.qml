import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvarion.Pos

// KelvarionPosApp, the root view: the application window driven by the router in use. Each new
// router (a change of session or of the configured flag) drops the whole page stack; within one
// router the stack follows its pages, keeping a page's screen for as long as the page stays.
ApplicationWindow {
    id: app
    objectName: "KelvarionPosApp"

    required property AppRouterProvider routerProvider
    required property MessageCenter messageCenter
    required property DialogService dialogService
    required property BuildErrorPresenter buildErrors
    readonly property AppRouter router: routerProvider ? routerProvider.router : null
    readonly property bool darkMode: Material.theme === Material.Dark
    readonly property themePalette theme: AppTheme.themeFor(darkMode)

    width: 1280
    height: 800
    visible: true
    title: "Kelvarion POS"
    color: theme.pageBackground

    // The theme follows the operating system's light or dark mode.
    Material.theme: Material.System
    Material.primary: theme.primary
    Material.accent: theme.primary
    Material.background: theme.pageBackground
    Material.foreground: theme.onBackground

    // A notice that stays until it is used (a QR order) must never hide the buttons at the bottom
    // of a page ("Absenden", "Bezahlen"): the page's content ends above the notice's room, while
    // its background fills the window, room included.
    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent

        property Transition defaultPushEnter
        property Transition defaultPopExit
        property Transition defaultReplaceEnter
        Component.onCompleted: {
            defaultPushEnter = pushEnter
            defaultPopExit = popExit
            defaultReplaceEnter = replaceEnter
        }
    }

    // The order page slides in from the left over 300 ms and leaves the same way.
    Transition {
        id: orderEnter
        XAnimator { from: -stack.width; to: 0; duration: 300; easing.type: Easing.InOutQuad }
    }
    Transition {
        id: orderExit
        XAnimator { from: 0; to: -stack.width; duration: 300; easing.type: Easing.InOutQuad }
    }

    // Dialogs and messages lie over every page.
    DialogHost {
        anchors.fill: parent
        service: app.dialogService
    }
    MessageArea {
        id: messages
        anchors.fill: parent
        z: 10
        center: app.messageCenter
        // A page with buttons along its lower edge names their band; messages lie above it.
        pageClearance: stack.currentItem && stack.currentItem.messageClearance !== undefined
                       ? stack.currentItem.messageClearance : 0
    }
    Binding {
        target: stack.currentItem
        when: stack.currentItem !== null && stack.currentItem.bottomPadding !== undefined
        property: "bottomPadding"
        value: messages.reservedHeight
    }

    // The two build-error views are made when a screen first fails, never at start: the first
    // frame waits for nothing it does not show.
    function errorViewComponent(plain) {
        return Qt.createComponent(plain ? "qrc:/Kelvarion/Pos/app/PlainBuildErrorView.qml"
                                        : "qrc:/Kelvarion/Pos/app/BuildErrorView.qml")
    }

    // A screen may change the stack while it is being pushed (a launcher that fails at once
    // closes its own page): the view follows on the next turn, never inside its own push.
    Connections {
        target: app.router
        function onStackChanged() { Qt.callLater(app.syncStack) }
    }
    onRouterChanged: {
        stack.clear(StackView.Immediate)
        syncStack()
    }
    Component.onCompleted: syncStack()

    function screenFor(page) {
        const component = Qt.createComponent(page.screenUrl)
        if (component.status === Component.Ready)
            return { component: component, properties: { page: page } }
        if (app.buildErrors.plainErrorView) {
            app.buildErrors.report(component.errorString(), page.screenUrl)
            return { component: errorViewComponent(true),
                     properties: { page: page, errorText: component.errorString() } }
        }
        console.warn("Framework error: " + component.errorString())
        return { component: errorViewComponent(false),
                 properties: { page: page, errorText: component.errorString() } }
    }

    function syncStack() {
        const pages = router ? router.pages : []
        let kept = 0
        while (kept < stack.depth && kept < pages.length) {
            const item = stack.get(kept, StackView.DontLoad)
            if (!item || item.page !== pages[kept])
                break
            ++kept
        }
        if (kept < stack.depth) {
            const top = stack.currentItem
            stack.popExit = top && top.page && top.page.name === "order" ? orderExit : stack.defaultPopExit
            if (kept > 0)
                stack.pop(stack.get(kept - 1, StackView.DontLoad))
        }
        for (let i = kept; i < pages.length; ++i) {
            const screen = screenFor(pages[i])
            const isOrder = pages[i].name === "order"
            if (i === 0) {
                stack.replaceEnter = isOrder ? orderEnter : stack.defaultReplaceEnter
                stack.replace(null, screen.component, screen.properties)
            } else {
                stack.pushEnter = isOrder ? orderEnter : stack.defaultPushEnter
                stack.push(screen.component, screen.properties)
            }
        }
    }
}
