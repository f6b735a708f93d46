// Delegates here read the ids around them. Qt 6.4 cannot make this file's components bound
// (pragma ComponentBehavior: Bound) where a list or a loader makes them, so qmllint's check of
// those reads stays off here.
// qmllint disable unqualified
import QtQuick
import QtQuick.Layouts
import Pendra

// The whole application: totals, the idle, away and pause cards, every open request with its
// tools, the history, and a menu; every dialog it opens is shown inside it.
Rectangle {
    id: root

    // Which dialog is open inside the window.
    property bool sendOpen: false
    property string finishTarget
    property string calendarTarget
    property string editing           // the row whose total editor is open
    property int dayEditor: -1        // the Activity kind whose days are being edited; -1: none
    property var rowMenu: null        // {tno, held, x, y}
    property string toast
    property bool menuOpen: false

    color: Theme.surfaceSolid
    radius: Theme.radius
    clip: true

    PanelModel { id: panel }
    MainModel { id: main }
    SignInWatcher { id: session }
    UpdateWatcher {
        id: updates

        period: recheckMs
        Component.onCompleted: start()
    }

    Binding {
        target: root.Window.window
        when: root.Window.window !== null
        property: "title"
        value: "Pendra" + (main.version !== "" ? " " + main.version : "") + (session.userName !== "" ? " — " + session.userName : "")
    }

    Timer {
        id: toastTimer

        interval: 5000
        onTriggered: root.toast = ""
    }
    function showToast(text: string): void {
        root.toast = text
        toastTimer.restart()
    }

    // Header: the window's drag area.
    Rectangle {
        id: header

        width: parent.width
        height: Theme.headH
        color: Theme.surface2
        z: 2

        MouseArea {
            anchors.fill: parent
            onPressed: root.Window.window.startSystemMove()
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 13
            anchors.rightMargin: 10
            spacing: 10

            Rectangle {
                width: 11
                height: 11
                radius: 3
                color: Theme.accent
            }
            Text {
                text: "Pendra"
                color: Theme.text
                font.pointSize: Theme.pt(12)
                font.bold: true
                font.letterSpacing: -.01 * 12
            }
            Text {
                visible: main.version !== ""
                text: "v" + main.version
                color: Theme.text3
                font.pointSize: Theme.pt(11)
            }
            Text {
                Layout.leftMargin: 4
                text: main.activeCount + " aktivní · " + main.pausedCount + " pozastavené"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Theme.text3
                font.pointSize: Theme.pt(11)
            }
            Item { Layout.fillWidth: true }
            Row {
                visible: session.userName !== ""
                Layout.rightMargin: 6
                spacing: 5
                LineIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    name: "person"
                    stroke: Theme.text2
                }
                Text {
                    width: Math.min(implicitWidth, 170)
                    text: session.userName
                    elide: Text.ElideRight
                    color: Theme.text2
                    font.pointSize: Theme.pt(11)
                }
            }
            KitButton {
                id: menuButton

                Layout.preferredWidth: 26
                Layout.preferredHeight: 22
                text: "⋮"
                tooltip: "Více"
                fontPx: 16
                border.width: 0
                color: root.menuOpen ? Theme.surface3 : "transparent"
                onClicked: root.menuOpen = !root.menuOpen
            }
            KitButton {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 22
                text: "✕"
                tooltip: "Skrýt do lišty (aplikace běží dál)"
                fontPx: 14
                border.width: 0
                onClicked: root.Window.window.hide()
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
    }

    // Everything above the history is the list's header: the history's rows are made only for what
    // is in view, however long it is.
    ListView {
        id: body

        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        // No rows made ahead beyond the edges: once the history had been scrolled, the default
        // buffer kept twenty more rows built than are in view (about 2.5 MB), and a row in view
        // is made within the frame that shows it anyway.
        cacheBuffer: 0
        ThemedScrollBar { flickable: body }
        StepWheel { flickable: body }

        header: Column {
            id: content

            // Scrolled wholly out of view, the header leaves the scene: else every wheel step down
            // the history moves each of its nodes with the list (the renderer updates them all).
            visible: y + height > body.contentY
            x: 16
            width: body.width - 32
            topPadding: 16
            spacing: 0

            // Built only for an offer: most of the time there is none. The loader takes the
            // banner's own height (a height set on it would be forced on the banner).
            Item {
                width: parent.width
                height: offer.item ? (offer.item as Item).height + 14 : 0
                Loader {
                    id: offer

                    width: parent.width
                    active: updates.version !== ""
                    sourceComponent: UpdateBanner {
                        version: updates.version
                        busy: updates.busy
                        error: updates.error
                        onApply: updates.apply()
                        onDismiss: updates.dismiss()
                    }
                }
            }
            // Totals and the main actions.
            Flow {
                width: parent.width
                spacing: 18
                bottomPadding: 16

                Column {
                    id: totals

                    spacing: 3
                    SectionHeading { text: "Nezalogovaný čas" }
                    RowLayout {
                        spacing: 9
                        Text {
                            id: total

                            Layout.alignment: Qt.AlignBaseline
                            text: panel.total
                            color: Theme.text
                            font.family: Theme.mono
                            font.pointSize: Theme.pt(42)
                            font.weight: Font.DemiBold
                            font.letterSpacing: -.03 * 42
                            HoverTip {
                                host: total
                                text: "Celkem nezalogováno — aktivní i pozastavené požadavky"
                                shown: totalHover.hovered
                            }
                            HoverHandler { id: totalHover }
                        }
                        Text {
                            id: activeTotal

                            Layout.alignment: Qt.AlignBaseline
                            Layout.leftMargin: -3
                            text: "(" + panel.activeTotal + ")"
                            color: Theme.accent
                            font.family: Theme.mono
                            font.pointSize: Theme.pt(15)
                            font.weight: Font.DemiBold
                            HoverTip {
                                host: activeTotal
                                text: "Z toho jen právě aktivní (běžící) požadavky"
                                shown: activeHover.hovered
                            }
                            HoverHandler { id: activeHover }
                        }
                        Text {
                            Layout.alignment: Qt.AlignBaseline
                            leftPadding: 9
                            rightPadding: 9
                            topPadding: 3
                            bottomPadding: 3
                            text: panel.statusLabel
                            color: Theme.tokenColor(panel.statusColor)
                            font.pointSize: Theme.pt(11)
                            font.weight: Font.DemiBold
                            Rectangle {
                                anchors.fill: parent
                                z: -1
                                radius: Theme.radiusSm
                                color: panel.paused ? Qt.rgba(1, 93 / 255, 93 / 255, .16) : Theme.accentDim
                            }
                        }
                    }
                }
                // The buttons, at the right when they fit beside the totals.
                Item {
                    width: Math.max(0, content.width - totals.width - actions.width - 36)
                    height: 1
                    visible: width > 0
                }
                Row {
                    id: actions

                    spacing: 7
                    topPadding: Math.max(0, totals.height - addButton.height)
                    KitButton {
                        id: addButton

                        text: "+ Přidat požadavek"
                        fontPx: 12
                        padX: 14
                        padY: 8
                        color: Theme.surface2
                        textColor: Theme.text
                        onClicked: Windows.openAdd()
                    }
                    KitButton {
                        text: panel.paused ? "Pokračovat" : "Pauza"
                        enabled: !panel.pauseDisabled
                        fontPx: 12
                        padX: 16
                        padY: 8
                        color: panel.paused ? Theme.danger : Theme.surface2
                        border.color: panel.paused ? Theme.danger : Theme.border2
                        textColor: panel.paused ? "white" : Theme.text
                        onClicked: Tracker.togglePause()
                    }
                    KitButton {
                        text: "Odeslat čas"
                        fontPx: 12
                        padX: 16
                        padY: 8
                        color: Theme.accent
                        border.width: 0
                        textColor: Theme.accentFg
                        onClicked: root.sendOpen = true
                    }
                }
            }

            Loader {
                width: parent.width
                active: panel.paused
                visible: active
                sourceComponent: Item {
                    implicitHeight: snooze.implicitHeight + 14
                    SnoozeCard {
                        id: snooze

                        width: parent.width
                        label: panel.statusLabel
                        countdown: panel.snoozeCountdown
                        choices: panel.snoozeChoices
                    }
                }
            }

            // Time outside the requests: a card per kind while it holds any.
            Loader {
                width: parent.width
                active: main.pauseCard.shown
                visible: active
                sourceComponent: Item {
                    implicitHeight: pauseCard.implicitHeight + 14
                    ActivityCard {
                        id: pauseCard

                        width: parent.width
                        model: main
                        card: main.pauseCard
                        tint: "#8b5cf6"
                        title: "Pauza"
                        subtitle: main.pauseCard.live ? "čas se teď nezapočítává" : "během pauzy · čas se nezapočítal"
                        verb: "přidat"
                        sign: "+"
                        mainText: "Přidat"
                        mainTextColor: "#fff"
                        secondText: "Nezapočítat"
                        pulsing: main.pauseCard.live
                        mainEnabled: main.pauseCard.total > 0 && main.hasActive
                        mainTooltip: main.hasActive ? "" : "Nejdřív aktivuj požadavek, do kterého se má čas přidat"
                        onApplied: (amount) => Tracker.applyPause(amount)
                        onDismissed: Tracker.dismissPause()
                        onOpenDays: root.dayEditor = Activity.Pause
                    }
                }
            }
            Loader {
                width: parent.width
                active: main.idleCard.shown
                visible: active
                sourceComponent: Item {
                    implicitHeight: idleCard.implicitHeight + 14
                    ActivityCard {
                        id: idleCard

                        width: parent.width
                        model: main
                        card: main.idleCard
                        tint: Theme.idle
                        title: "Nečinnost"
                        subtitle: "bez myši a klávesnice"
                        verb: "odečíst"
                        sign: "−"
                        mainText: "Odečíst vše"
                        mainTextColor: "#1a0c00"
                        secondText: "Ponechat"
                        pulsing: true
                        onApplied: (amount) => Tracker.applyIdle(amount)
                        onDismissed: Tracker.dismissIdle()
                        onOpenDays: root.dayEditor = Activity.Idle
                    }
                }
            }
            Loader {
                width: parent.width
                active: main.awayCard.shown
                visible: active
                sourceComponent: Item {
                    implicitHeight: awayCard.implicitHeight + 14
                    ActivityCard {
                        id: awayCard

                        width: parent.width
                        model: main
                        card: main.awayCard
                        tint: "#4d7cff"
                        title: "Mimo PC"
                        subtitle: "zamčeno / odpojeno · čas se nezapočítal"
                        verb: "přidat"
                        sign: "+"
                        mainText: "Přidat"
                        mainTextColor: "#fff"
                        secondText: "Nezapočítat"
                        onApplied: (amount) => Tracker.applyAway(amount)
                        onDismissed: Tracker.dismissAway()
                        onOpenDays: root.dayEditor = Activity.Away
                    }
                }
            }

            SplitBar {
                width: parent.width
            }
            Item { width: 1; height: 16 }

            // The open requests: the active ones, then the paused ones.
            Repeater {
                model: 2
                Column {
                    id: section

                    required property int index
                    readonly property bool active: index === 0
                    readonly property int count: active ? main.activeCount : main.pausedCount

                    width: content.width
                    visible: active || count > 0
                    spacing: 5
                    bottomPadding: 18

                    RowLayout {
                        width: parent.width
                        spacing: 8
                        SectionHeading {
                            Layout.fillWidth: true
                            text: section.active ? "Aktivní · sbírá čas" : "Pozastavené · čas se neloguje, lze odeslat"
                        }
                        KitButton {
                            visible: section.active
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            text: "↻"
                            tooltip: "Obnoví informace o požadavcích z Kvarnu (projekt, požadavek, úkol). Automaticky probíhá každých 5 minut."
                            Accessible.name: "Aktualizovat názvy z Kvarnu"
                            onClicked: main.refreshNames()
                        }
                    }
                    Item { width: 1; height: 4 }
                    Text {
                        visible: section.active && section.count === 0
                        text: "Žádné aktivní požadavky."
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: Theme.text3
                        font.pointSize: Theme.pt(11)
                    }
                    Repeater {
                        model: section.active ? panel.activeRows : panel.pausedRows
                        RequestRow {
                            id: request

                            width: section.width
                            editing: root.editing === requestId
                            onToggleEditing: root.editing = root.editing === requestId ? "" : requestId
                            onOpenCalendar: root.calendarTarget = requestId
                            onOpenFinish: root.finishTarget = requestId
                            onMenuRequested: (x, y) => root.rowMenu = {tno: request.tno, held: request.heldSeconds, x: x, y: y}
                        }
                    }
                }
            }

            SectionHeading { text: "Archiv požadavků" }
            Item { width: 1; height: 11 }
        }

        model: main.history
        delegate: HistoryRow {
            x: 16
            width: body.width - 32
            onMenuRequested: (tno, x, y) => root.rowMenu = {tno: tno, held: 0, x: x, y: y}
        }

        footer: Column {
            x: 16
            width: body.width - 32
            bottomPadding: 16
            Text {
                visible: main.historyEmpty
                text: "Zatím žádná historie."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Theme.text3
                font.pointSize: Theme.pt(11)
            }
            Item { width: 1; height: main.moreHistory ? 12 : 0 }
            KitButton {
                visible: main.moreHistory
                width: parent.width
                text: "Zobrazit více · další měsíc"
                fontPx: 11.5
                padY: 9
                color: Theme.surface2
                onClicked: main.showMoreHistory()
            }
        }
    }

    // The menu, or the toast in its place.
    MouseArea {
        anchors.fill: parent
        visible: root.menuOpen
        z: 90
        onClicked: root.menuOpen = false
    }
    Shadow {
        target: menu
        visible: menu.visible
        z: 91
    }
    Rectangle {
        id: menu

        visible: root.menuOpen
        z: 91
        x: root.width - width - 10
        y: header.height - 6
        // The longest item decides the width: icon, gap, text and the item's padding.
        width: Math.max(184, 13 + 9 + Math.ceil(longestItem.advanceWidth) + 22 + 10)
        height: items.implicitHeight + 10
        color: Theme.surfaceSolid
        border.color: Theme.border2
        border.width: Theme.bw
        radius: Theme.radiusSm

        TextMetrics {
            id: longestItem

            font.family: Theme.font
            font.pointSize: Theme.pt(12)
            font.weight: Font.DemiBold
            text: "Aktualizovat názvy z Kvarnu"
        }
        Column {
            id: items

            x: 5
            y: 5
            width: parent.width - 10

            MenuEntry {
                label: "Aktualizovat názvy z Kvarnu"
                icon: "up"
                tooltip: "Obnoví informace o požadavcích z Kvarnu (projekt, požadavek, úkol). Automaticky probíhá každých 5 minut."
                onTriggered: root.fromMenu(() => main.refreshNames())
            }
            MenuEntry {
                label: "Nastavení"
                icon: "menu"
                tooltip: "Otevřít nastavení (displej, motiv, spouštění…)"
                onTriggered: root.fromMenu(() => Windows.showWindow(WindowId.Settings))
            }
            MenuLine {}
            MenuEntry {
                label: "Zaregistrovat pendra://"
                icon: "check"
                tooltip: "Nasměrovat odkazy pendra:// na tuto aplikaci (přepíše stávající registraci — dev i produkční)"
                onTriggered: root.fromMenu(() => Desktop.registerUrlScheme((ok, text) => root.showToast(text !== "" ? text : "Registrace se nezdařila.")))
            }
            MenuEntry {
                label: "Otevřít log"
                icon: "open"
                tooltip: "Otevřít soubor s logem aplikace (Pendra.log)"
                onTriggered: root.fromMenu(() => Desktop.openLog((ok, text) => { if (!ok) root.showToast(text !== "" ? text : "Log se nepodařilo otevřít.") }))
            }
            MenuLine {}
            MenuEntry {
                label: "Odhlásit se"
                icon: "person"
                onTriggered: root.fromMenu(() => session.logout())
            }
            MenuLine {}
            MenuEntry {
                label: "Ukončit aplikaci"
                icon: "warning"
                danger: true
                onTriggered: root.fromMenu(() => Desktop.quit())
            }
        }
    }
    Rectangle {
        id: toastBox

        visible: root.toast !== "" && !root.menuOpen
        z: 91
        x: root.width - width - 10
        y: header.height - 6
        width: Math.min(300, toastText.implicitWidth + 24)
        height: toastText.implicitHeight + 18
        color: Theme.surfaceSolid
        border.color: Theme.border2
        border.width: Theme.bw
        radius: Theme.radiusSm
        Text {
            id: toastText

            x: 12
            y: 9
            width: Math.min(implicitWidth, 300 - 24)
            text: root.toast
            wrapMode: Text.Wrap
            lineHeight: 1.4
            color: Theme.text
            font.pointSize: Theme.pt(11)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    function fromMenu(run: var): void {
        root.menuOpen = false
        run()
    }

    // Overlays, each above the ones before it.
    Loader {
        anchors.fill: parent
        z: 200
        active: root.rowMenu !== null
        sourceComponent: RowMenu {
            model: main
            tno: root.rowMenu.tno
            held: root.rowMenu.held
            pointerX: root.rowMenu.x
            pointerY: root.rowMenu.y
            onClosed: root.rowMenu = null
        }
    }
    Loader {
        anchors.fill: parent
        z: 210
        active: root.sendOpen
        sourceComponent: SendDialog {
            onClosed: root.sendOpen = false
            onOpenCalendar: (id) => root.calendarTarget = id
        }
    }
    Loader {
        anchors.fill: parent
        z: 220
        active: root.finishTarget !== ""
        sourceComponent: FinishDialog {
            requestId: root.finishTarget
            onClosed: root.finishTarget = ""
            onOpenCalendar: (id) => root.calendarTarget = id
        }
    }
    Loader {
        anchors.fill: parent
        z: 230
        active: root.calendarTarget !== ""
        sourceComponent: DayCalendar {
            requestId: root.calendarTarget
            onClosed: root.calendarTarget = ""
        }
    }
    Loader {
        anchors.fill: parent
        z: 240
        active: root.dayEditor !== -1
        sourceComponent: DayAmountsEditor {
            kind: root.dayEditor
            title: root.dayEditor === Activity.Idle ? "Nečinnost po dnech" : root.dayEditor === Activity.Away ? "Mimo PC po dnech" : "Pauza po dnech"
            tint: root.dayEditor === Activity.Idle ? Theme.idle : root.dayEditor === Activity.Away ? "#4d7cff" : "#8b5cf6"
            onClosed: root.dayEditor = -1
        }
    }

    Keys.onEscapePressed: {
        if (root.dayEditor !== -1) root.dayEditor = -1
        else if (root.calendarTarget !== "") root.calendarTarget = ""
        else if (root.finishTarget !== "") root.finishTarget = ""
        else if (root.sendOpen) root.sendOpen = false
        else if (root.rowMenu !== null) root.rowMenu = null
        else root.menuOpen = false
    }
    focus: true

    // An entry of the "⋮" menu, as wide as the menu.
    component MenuEntry: KitButton {
        id: entry

        required property string label
        required property string icon
        property bool danger: false

        signal triggered()

        width: parent ? parent.width : 0
        implicitHeight: entryRow.implicitHeight + 16
        text: ""
        border.width: 0
        radius: Theme.radiusSm - 3
        color: entryHover.hovered ? (danger ? Qt.rgba(1, 93 / 255, 93 / 255, .14) : Theme.surface3) : "transparent"
        Accessible.name: label
        onClicked: triggered()
        HoverHandler { id: entryHover }
        Row {
            id: entryRow

            x: 11
            anchors.verticalCenter: parent.verticalCenter
            spacing: 9
            LineIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                name: entry.icon
                stroke: entry.danger ? Theme.danger : Theme.text2
            }
            Text {
                text: entry.label
                color: entry.danger ? Theme.danger : Theme.text2
                font.pointSize: Theme.pt(12)
                font.weight: Font.DemiBold
            }
        }
    }

    component MenuLine: Item {
        width: parent ? parent.width : 0
        implicitHeight: 9
        Rectangle {
            x: 6
            y: 4
            width: parent.width - 12
            height: 1
            color: Theme.border
        }
    }
}
