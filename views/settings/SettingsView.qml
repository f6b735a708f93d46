pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Pendra

// The settings window: a card sized to its content and centred; every change applies at once.
Item {
    id: root

    implicitWidth: card.width
    implicitHeight: card.height

    SettingsModel { id: settings }

    function close(): void {
        Windows.hideWindow(WindowId.Settings)
    }
    function place(): void {
        Qt.callLater(() => Placement.placeCentered(card)) // qmllint disable type
    }

    Keys.onEscapePressed: root.close()
    focus: true

    Rectangle {
        id: card

        width: 460
        height: column.implicitHeight + 2 * Theme.bw
        color: Theme.surfaceSolid
        border.color: Theme.border2
        border.width: Theme.bw
        radius: Theme.radius
        clip: true
        onHeightChanged: root.place()
        Component.onCompleted: root.place()

        Column {
            id: column

            x: Theme.bw
            y: Theme.bw
            width: parent.width - 2 * Theme.bw

            // Header: the window's drag area.
            Rectangle {
                width: parent.width
                height: Theme.headH
                color: Theme.surface2
                MouseArea {
                    anchors.fill: parent
                    onPressed: root.Window.window.startSystemMove()
                }
                Text {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Nastavení"
                    color: Theme.text
                    font.pointSize: Theme.pt(12.5)
                    font.bold: true
                }
                KitButton {
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26
                    height: 22
                    text: "✕"
                    tooltip: "Zavřít"
                    fontPx: 14
                    border.width: 0
                    onClicked: root.close()
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.border
                }
            }

            Flickable {
                id: scroller

                width: parent.width
                // At most 600 px, and never more than the screen leaves below the header.
                height: Math.min(body.implicitHeight, 600, Placement.dialogHeightLimit() - Theme.headH - 2 * Theme.bw)
                contentHeight: body.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ThemedScrollBar { flickable: scroller }
                StepWheel { flickable: scroller }

                Column {
                    id: body

                    x: 16
                    width: parent.width - 32
                    topPadding: 16
                    bottomPadding: 16
                    spacing: 20

                    // Where the strip and the panel sit.
                    Column {
                        width: parent.width
                        spacing: 6
                        SectionHeading {
                            width: parent.width
                            text: "Displej překryvu (strip / panel)"
                        }
                        Item { width: 1; height: 3 }
                        DisplayOption {
                            width: parent.width
                            chosen: settings.automaticDisplay
                            title: "Hlavní displej (automaticky)"
                            description: "Vždy na primárním — bezpečné při připojení z notebooku či přes RDP."
                            onChoose: settings.chooseDisplay("")
                        }
                        Repeater {
                            model: settings.displays
                            DisplayOption {
                                id: display

                                required property string name
                                required property string label
                                required property string nameText
                                required property bool named
                                required chosen
                                required anchor  // empty on a display without a name

                                width: parent.width
                                selectable: named
                                title: label
                                description: nameText
                                small: true
                                onChoose: settings.chooseDisplay(display.name)
                                onAnchorChosen: (value) => settings.setAnchor(display.name, value)
                            }
                        }
                        Item { width: 1; height: 2 }
                        KitButton {
                            text: "Obnovit seznam displejů a opravit pozici"
                            fontPx: 11
                            padX: 11
                            padY: 5
                            color: Theme.surface2
                            onClicked: settings.repairPlacement()
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: 12
                        SectionHeading {
                            width: parent.width
                            text: "Chování"
                        }
                        SettingRow {
                            width: parent.width
                            title: "Práh nečinnosti"
                            description: "Po jaké době bez myši a klávesnice nabídnout odečtení času."
                            NumberField {
                                value: settings.idleThresholdMin
                                ownRules: true
                                title: "Práh nečinnosti"
                                onTyped: (text) => settings.setNumber("idleThresholdMin", text)
                            }
                            Unit { text: "min" }
                        }
                        Column {
                            width: parent.width
                            spacing: 6
                            SettingRow {
                                width: parent.width
                                title: "Spouštět po přihlášení"
                                description: "Pendra se přihlásí do lišty automaticky po přihlášení."
                                ToggleSwitch {
                                    on: settings.autostart
                                    title: "Spouštět po přihlášení"
                                    onChanged: (value) => settings.setAutostart(value)
                                }
                            }
                            Text {
                                width: parent.width
                                visible: settings.autostartError !== ""
                                text: settings.autostartError
                                wrapMode: Text.Wrap
                                color: Theme.danger
                                font.pointSize: Theme.pt(10.5)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                        SettingRow {
                            width: parent.width
                            title: "Odkaz pendra://"
                            description: "Spustit úkol z odkazu vedle ostatních aktivních, nebo jen jej a ostatní pozastavit."
                            SegmentedControl {
                                title: "Odkaz pendra://"
                                value: settings.deepLinkMode
                                options: ListModel {
                                    ListElement { value: "add"; label: "Přidat k aktivním" }
                                    ListElement { value: "solo"; label: "Jen tento" }
                                }
                                onChanged: (value) => settings.set("deepLinkMode", value)
                            }
                        }
                        SettingRow {
                            width: parent.width
                            title: "Panel otevřít i najetím na celý strip"
                            description: "Zapnuto: panel se otevře najetím kamkoli na horní hranu stripu. Vypnuto: jen nad časem."
                            ToggleSwitch {
                                on: settings.hotspotFullWidth
                                title: "Panel otevřít i najetím na celý strip"
                                onChanged: (value) => settings.set("hotspotFullWidth", value)
                            }
                        }
                        SettingRow {
                            width: parent.width
                            title: "Zpoždění zobrazení panelu"
                            description: "Jak dlouho podržet myš na horní hraně, než se panel otevře. Brání otevření při náhodném přejetí. 0 = ihned."
                            NumberField {
                                value: settings.hotspotShowDelayMs
                                ownRules: true
                                title: "Zpoždění zobrazení panelu"
                                onTyped: (text) => settings.setNumber("hotspotShowDelayMs", text)
                            }
                            Unit { text: "ms" }
                        }
                        SettingRow {
                            width: parent.width
                            title: "Zpoždění skrytí panelu"
                            description: "Jak dlouho zůstane panel otevřený po sjetí myší. Návrat na panel skrytí zruší."
                            NumberField {
                                value: settings.panelHideDelayMs
                                ownRules: true
                                title: "Zpoždění skrytí panelu"
                                onTyped: (text) => settings.setNumber("panelHideDelayMs", text)
                            }
                            Unit { text: "ms" }
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: 9
                        SectionHeading {
                            width: parent.width
                            text: "Vzhled"
                        }
                        SettingRow {
                            width: parent.width
                            title: "Motiv"
                            SegmentedControl {
                                title: "Motiv"
                                value: settings.theme
                                options: ListModel {
                                    ListElement { value: "dark"; label: "Tmavý" }
                                    ListElement { value: "light"; label: "Světlý" }
                                }
                                onChanged: (value) => settings.set("theme", value)
                            }
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: 9
                        SectionHeading {
                            width: parent.width
                            text: "Co zobrazit ve stripu (miniaturní okno)"
                        }
                        SettingRow {
                            width: parent.width
                            title: "Čas ve stripu"
                            description: "Celkem = i pozastavené. Jen aktivní = právě běžící. V panelu a hlavním okně jsou vidět oba."
                            SegmentedControl {
                                title: "Čas ve stripu"
                                value: settings.stripTimeScope
                                options: ListModel {
                                    ListElement { value: "total"; label: "Celkem" }
                                    ListElement { value: "active"; label: "Jen aktivní" }
                                }
                                onChanged: (value) => settings.set("stripTimeScope", value)
                            }
                        }
                        FieldOrderEditor {
                            width: parent.width
                            fields: settings.stripFields
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: 9
                        SectionHeading {
                            width: parent.width
                            text: "Co zobrazit v aplikaci (panel, hlavní okno, přidávání)"
                        }
                        FieldOrderEditor {
                            width: parent.width
                            fields: settings.appFields
                            highlightFirst: true
                        }
                        Text {
                            width: parent.width
                            topPadding: -1
                            text: "První zapnutá vlastnost je zvýrazněná (tučně, bílá)."
                            wrapMode: Text.Wrap
                            color: Theme.text3
                            font.pointSize: Theme.pt(10.5)
                        }
                    }
                }
            }
        }
    }

    component Unit: Text {
        width: 28
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        color: Theme.text2
        font.pointSize: Theme.pt(11.5)
    }
}
