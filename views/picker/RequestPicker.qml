pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// Lists the requests assigned to the user (the plan by day, the helpdesk queue) and takes a ticket
// number; activating one starts collecting time on it.
ModalFrame {
    id: root

    readonly property bool signedIn: watcher.loggedIn === true

    cardWidth: signedIn ? 860 : 460
    fill: bare && signedIn

    SignInWatcher { id: watcher }
    PickerModel {
        id: picker

        onAdded: {
            entry.text = ""
            root.closed()
        }
        onListsArrived: {
            plan.focusPending = true
            Qt.callLater(plan.scrollToFocus) // qmllint disable type
        }
    }
    Component.onCompleted: picker.fetch()

    // Not signed in (or not known yet): the gate.
    DialogHeader {
        visible: !root.signedIn
        title: "Přidat požadavek"
        onClosed: root.closed()
    }
    Column {
        visible: !root.signedIn
        x: 16
        width: parent.width - 32
        topPadding: 16
        bottomPadding: 16
        spacing: 12

        Text {
            visible: watcher.loggedIn === undefined
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Ověřuji přihlášení…"
            color: Theme.text3
            font.pointSize: Theme.pt(12)
        }
        NoticeBanner {
            visible: watcher.loggedIn === false
            width: parent.width
            title: "Nejsi přihlášen(a)"
            description: "Požadavky lze přidávat až po přihlášení přes Google."
            error: watcher.error
            actionText: watcher.busy ? "Přihlašuji…" : "Přihlásit se"
            actionTooltip: "Otevře přihlášení přes Google v prohlížeči"
            busy: watcher.busy
            onAction: watcher.login()
        }
        Text {
            visible: watcher.loggedIn === false
            width: parent.width
            text: "Po přihlášení se tu objeví požadavky přiřazené na tebe (z plánu a helpdesku) a půjde je aktivovat."
            color: Theme.text3
            font.pointSize: Theme.pt(11)
            lineHeight: 1.5
            wrapMode: Text.Wrap
        }
    }

    // Signed in: the whole picker.
    Item {
        visible: root.signedIn
        width: parent.width
        height: 46

        Row {
            x: 15
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Text {
                anchors.baseline: hint.baseline
                text: "Přidat požadavek"
                color: Theme.text
                font.pointSize: Theme.pt(14)
                font.bold: true
            }
            Text {
                id: hint

                text: "přiřazené na tebe · z plánu a helpdesku"
                color: Theme.text3
                font.pointSize: Theme.pt(11)
            }
        }
        KitButton {
            anchors.right: parent.right
            anchors.rightMargin: 15
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 24
            text: "✕"
            tooltip: "Zavřít"
            fontPx: 14
            fontWeight: Font.Normal
            border.width: 0
            textColor: Theme.text2
            onClicked: root.closed()
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.border }
    }

    // Tools: the number entry and the search.
    Rectangle {
        visible: root.signedIn
        width: parent.width
        height: tools.implicitHeight + 24
        color: Theme.surface2

        Flow {
            id: tools

            x: 15
            y: 12
            width: parent.width - 30
            spacing: 12

            Text {
                id: knownNumber

                height: entryBox.height
                verticalAlignment: Text.AlignVCenter
                text: "ZNÁM ČÍSLO"
                color: Theme.text3
                font.pointSize: Theme.pt(10)
                font.weight: Font.DemiBold
                font.letterSpacing: 10 * .06
            }
            Rectangle {
                id: entryBox

                width: 120
                height: entry.implicitHeight + 14
                radius: Theme.radiusSm
                color: Theme.surfaceSolid
                border.color: Theme.border2
                opacity: picker.loading ? .5 : 1

                TextInput {
                    id: entry

                    anchors.fill: parent
                    anchors.leftMargin: 9
                    anchors.rightMargin: 9
                    verticalAlignment: TextInput.AlignVCenter
                    color: Theme.text
                    font.family: Theme.mono
                    font.pointSize: Theme.pt(12)
                    enabled: !picker.loading
                    clip: true
                    // In a window of its own, a number is what the user has come to type.
                    onVisibleChanged: if (visible && root.bare) forceActiveFocus()
                    Component.onCompleted: if (visible && root.bare) forceActiveFocus()
                    onAccepted: picker.addByNumber(text)
                    // A pasted text with a ticket number in it becomes that number alone.
                    Keys.onPressed: (event) => {
                        if (event.matches(StandardKey.Paste)) {
                            const number = picker.numberIn(Desktop.clipboardText())
                            if (number !== "") {
                                text = number
                                event.accepted = true
                            }
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: entry.text === ""
                        text: "T123456"
                        color: Theme.text3
                        font: entry.font
                    }
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Znám číslo"
                    Accessible.description: "Můžeš vložit i celý text — číslo Txxxxx se z něj vytáhne"
                }
            }
            KitButton {
                id: addButton

                readonly property bool ignored: entry.text.trim() === "" || picker.loading
                height: entryBox.height
                text: picker.loading ? "Načítám…" : "Přidat & aktivovat"
                tooltip: "Načíst požadavek ze serveru a aktivovat"
                padX: 13
                fontPx: 11
                color: Theme.accent
                border.width: 0
                textColor: Theme.accentFg
                opacity: ignored ? .5 : 1
                onClicked: if (!ignored) picker.addByNumber(entry.text)
            }
            Rectangle {
                // The rest of the row, at least 240 px.
                width: Math.max(240, tools.width - knownNumber.width - entryBox.width - addButton.width - 3 * tools.spacing)
                height: entryBox.height
                radius: Theme.radiusSm
                color: Theme.surfaceSolid
                border.color: Theme.border2

                LineIcon {
                    id: magnifier

                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 13
                    height: 13
                    name: "magnifier"
                    stroke: Theme.text3
                }
                TextInput {
                    id: search

                    anchors.left: magnifier.right
                    anchors.leftMargin: 7
                    anchors.right: clear.visible ? clear.left : parent.right
                    anchors.rightMargin: 7
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.text
                    font.pointSize: Theme.pt(12)
                    clip: true
                    onTextChanged: picker.search = text
                    Text {
                        visible: search.text === ""
                        text: "Hledat v přiřazených požadavcích — filtruje oba panely…"
                        color: Theme.text3
                        font: search.font
                        width: search.width
                        elide: Text.ElideRight
                    }
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Hledat"
                }
                KitButton {
                    id: clear

                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    visible: search.text !== ""
                    width: 20
                    height: 20
                    text: "✕"
                    tooltip: "Zrušit hledání"
                    fontPx: 12
                    border.width: 0
                    onClicked: search.text = ""
                }
            }
            Text {
                visible: picker.error !== ""
                width: tools.width
                text: picker.error
                color: Theme.danger
                font.pointSize: Theme.pt(10.5)
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.border }
    }

    // The two lists side by side.
    Row {
        visible: root.signedIn
        width: parent.width
        height: root.fill ? Math.max(120, root.height - y - 2) : 440

        Item {
            width: parent.width / 2
            height: parent.height

            ColumnHeader { id: planHeader; name: "Plán"; count: picker.planCount; hint: "seskupeno dle dne" }
            Flickable {
                id: plan

                anchors.top: planHeader.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                contentHeight: groups.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ThemedScrollBar { flickable: plan }
                StepWheel { flickable: plan }

                // Once new lists are laid out: the focus date's group centred in the column, when it is shown.
                property bool focusPending: false
                function scrollToFocus(): void {
                    if (!focusPending || height <= 0)
                        return
                    for (let i = 0; i < groupRepeater.count; ++i) {
                        const group = groupRepeater.itemAt(i)
                        if (group && group.date === picker.focusDate) {
                            const target = group.y + group.height / 2 - height / 2
                            contentY = Math.max(0, Math.min(target, contentHeight - height))
                            focusPending = false
                            return
                        }
                    }
                }
                onHeightChanged: Qt.callLater(scrollToFocus) // qmllint disable type

                Column {
                    id: groups

                    x: 15
                    width: plan.width - 30
                    bottomPadding: 15
                    spacing: 11
                    onImplicitHeightChanged: Qt.callLater(plan.scrollToFocus) // qmllint disable type

                    Repeater {
                        id: groupRepeater

                        // A state broadcast refreshes what the rows show without building them
                        // again.
                        model: picker.plan
                        Column {
                            id: group

                            required property string date
                            required property string label
                            required property string relative
                            required property bool today
                            required property bool edge
                            required property PickerRows rows
                            readonly property bool marked: today || edge

                            width: groups.width
                            spacing: 5

                            Row {
                                width: parent.width
                                spacing: 8
                                bottomPadding: 1
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: group.today
                                    width: 7
                                    height: 7
                                    radius: 3.5
                                    color: Theme.accent
                                }
                                Text {
                                    id: dayLabel

                                    text: group.label
                                    color: group.marked ? Theme.accent : Theme.text
                                    font.pointSize: Theme.pt(11.5)
                                    font.bold: true
                                }
                                Text {
                                    anchors.baseline: dayLabel.baseline
                                    text: group.relative
                                    color: group.today ? Theme.accent : group.edge ? Theme.text2 : Theme.text3
                                    font.pointSize: Theme.pt(10)
                                    font.bold: group.today
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.max(0, parent.width - x)
                                    height: 1
                                    color: group.marked ? Theme.accentDim : Theme.border
                                }
                            }
                            Repeater {
                                model: group.rows
                                PickerRow {
                                    width: group.width
                                    planRow: true
                                    actions: picker
                                }
                            }
                        }
                    }
                    EmptyText {
                        visible: groupRepeater.count === 0
                        width: groups.width
                        text: search.text.trim() !== "" ? "Nic neodpovídá hledání" : "Žádné naplánované úkoly"
                    }
                }
            }
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.border }
        }
        Item {
            width: parent.width / 2
            height: parent.height

            ColumnHeader { id: helpdeskHeader; name: "Helpdesk"; count: helpdeskRepeater.count; hint: "na jedné hromadě · bez plánu na čas" }
            Flickable {
                id: helpdesk

                anchors.top: helpdeskHeader.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                contentHeight: helpdeskRows.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ThemedScrollBar { flickable: helpdesk }
                StepWheel { flickable: helpdesk }

                Column {
                    id: helpdeskRows

                    x: 15
                    width: helpdesk.width - 30
                    bottomPadding: 15
                    spacing: 5

                    Repeater {
                        id: helpdeskRepeater

                        model: picker.helpdesk
                        PickerRow {
                            width: helpdeskRows.width
                            actions: picker
                        }
                    }
                    EmptyText {
                        visible: helpdeskRepeater.count === 0
                        width: helpdeskRows.width
                        text: search.text.trim() !== "" ? "Nic neodpovídá hledání" : "Vše aktivováno"
                    }
                }
            }
        }
    }

    component ColumnHeader: Row {
        id: header

        property string name
        property int count
        property string hint

        width: parent.width
        leftPadding: 15
        rightPadding: 15
        topPadding: 12
        bottomPadding: 8
        spacing: 8

        Text {
            id: columnName

            text: parent.name
            color: Theme.text
            font.pointSize: Theme.pt(11)
            font.bold: true
            font.letterSpacing: 11 * .02
        }
        Rectangle {
            anchors.verticalCenter: columnName.verticalCenter
            width: countText.implicitWidth + 12
            height: countText.implicitHeight + 2
            radius: 3
            color: Theme.surface3
            Text {
                id: countText

                anchors.centerIn: parent
                text: header.count
                color: Theme.text3
                font.family: Theme.mono
                font.pointSize: Theme.pt(9.5)
                font.bold: true
            }
        }
        Text {
            anchors.verticalCenter: columnName.verticalCenter
            width: Math.max(0, parent.width - x - parent.rightPadding)
            horizontalAlignment: Text.AlignRight
            text: parent.hint
            color: Theme.text3
            font.pointSize: Theme.pt(10)
            elide: Text.ElideRight
        }
    }
    component EmptyText: Text {
        topPadding: 22
        bottomPadding: 22
        leftPadding: 10
        rightPadding: 10
        horizontalAlignment: Text.AlignHCenter
        color: Theme.text3
        font.pointSize: Theme.pt(11)
    }
}
