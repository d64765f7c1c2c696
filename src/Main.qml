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

    // The usual size; start-up places the window on its screen, never larger than the screen's
    // available part and over the whole screen where no window manager runs (window_placement.h).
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

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        // The views that left during the transition are destroyed once it has ended.
        onBusyChanged: if (!busy) Qt.callLater(app.sweepStaleViews)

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
        anchors.fill: parent
        z: 10
        center: app.messageCenter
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
        viewsLeave(0)
        stack.clear(StackView.Immediate)
        dropKeptMap()
        syncStack()
    }

    // The table map's view outlives its page: staff come back to the map after every order, and
    // building it again took several frames' worth of work in one. When the map of the same
    // branch is shown again within the same router, the kept view gets the new page and its
    // screen starts over as a fresh one would (`ScreenState::reopen`): preferences read again,
    // data reloaded, timers running only while shown, its own lists and popups reset. It is made
    // here, not by the StackView, which would destroy it when its page leaves.
    Item {
        id: keptViews
        visible: false
    }
    property Item keptMap: null
    property string keptMapLocation: ""
    // Views that have left the stack, or are leaving it, destroyed once the StackView has given
    // them back and stopped moving: the kept map when replaced, and every page's view. The
    // StackView would destroy a view it made itself as soon as its page left from under the top
    // (the order screen below the checkout when the payment leads to the map), within the first
    // frame of the way on; each view is therefore made here and destroyed after the transition.
    property var staleViews: []

    function dropKeptMap() {
        if (keptMap)
            staleViews = staleViews.concat([keptMap])
        keptMap = null
        keptMapLocation = ""
        sweepStaleViews()
    }

    function sweepStaleViews() {
        if (stack.busy)
            return
        staleViews = staleViews.filter(view => {
            // Gone already: a view the StackView made itself (where this window could not).
            if (!view)
                return false
            if (view.parent !== keptViews)
                return true
            view.destroy()
            return false
        })
    }

    // The views of the pages from `depth` up leave the stack: destroyed once given back. The kept
    // map stays for its next visit.
    function viewsLeave(depth) {
        const leaving = []
        for (let i = depth; i < stack.depth; ++i) {
            const view = stack.get(i, StackView.DontLoad)
            if (view && view !== keptMap)
                leaving.push(view)
        }
        staleViews = staleViews.concat(leaving)
    }

    // A page's view, made here so that the StackView does not destroy it (see staleViews). Made at
    // the stack's size and kept at it, also once given back: the StackView would give it its
    // implicit size, and it would lay itself out anew just before it goes.
    function pageView(screen) {
        const properties = Object.assign({ width: stack.width, height: stack.height }, screen.properties)
        const view = screen.component.createObject(keptViews, properties)
        if (!view)
            return null
        view.width = Qt.binding(() => stack.width)
        view.height = Qt.binding(() => stack.height)
        return view
    }

    // The order screen's types, loaded while the map is idle: the first opening of a run would
    // otherwise load them within its first frame. Kept, so the engine keeps them loaded.
    property Component orderScreenType: null
    Timer {
        id: orderScreenPreload
        interval: 500
        onTriggered: {
            if (!app.orderScreenType)
                app.orderScreenType = Qt.createComponent("qrc:/Kelvarion/Pos/features/order/OrderScreen.qml",
                                                         Component.Asynchronous)
        }
    }

    function mapViewFor(page) {
        if (!orderScreenType)
            orderScreenPreload.restart()
        if (keptMap && keptMapLocation === page.location && keptMap.parent === keptViews) {
            keptMap.page = page
            // Its exit faded it out; an item the StackView did not make keeps what a transition
            // left on it.
            keptMap.opacity = 1
            return { view: keptMap }
        }
        dropKeptMap()
        const screen = screenFor(page)
        if (!screen.mapView)
            return { screen: screen }
        keptMap = screen.component.createObject(keptViews, screen.properties)
        // Sized as the stack even while away: the StackView gives an item it did not make its
        // implicit size back, and the map would lay itself out anew (its tiles too) both ways.
        keptMap.width = Qt.binding(() => stack.width)
        keptMap.height = Qt.binding(() => stack.height)
        keptMapLocation = page.location
        return { view: keptMap }
    }
    Component.onCompleted: syncStack()

    function screenFor(page) {
        const component = Qt.createComponent(page.screenUrl)
        if (component.status === Component.Ready)
            return { component: component, properties: { page: page }, mapView: page.name === "map" }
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
        viewsLeave(kept)
        if (kept < stack.depth) {
            const top = stack.currentItem
            stack.popExit = top && top.page && top.page.name === "order" ? orderExit : stack.defaultPopExit
            if (kept > 0)
                stack.pop(stack.get(kept - 1, StackView.DontLoad))
        }
        sweepStaleViews()
        for (let i = kept; i < pages.length; ++i) {
            const isOrder = pages[i].name === "order"
            const made = pages[i].name === "map" ? mapViewFor(pages[i]) : { screen: screenFor(pages[i]) }
            const view = made.view || pageView(made.screen)
            const screen = made.screen
            if (i === 0) {
                stack.replaceEnter = isOrder ? orderEnter : stack.defaultReplaceEnter
                if (view)
                    stack.replace(null, view)
                else
                    stack.replace(null, screen.component, screen.properties)
            } else {
                stack.pushEnter = isOrder ? orderEnter : stack.defaultPushEnter
                if (view)
                    stack.push(view)
                else
                    stack.push(screen.component, screen.properties)
            }
        }
    }
}
