import QtQuick
import Pendra

// Every piece of the view kit on a dialog surface, for pictures in both themes and at each scale.
Window {
    id: gallery

    width: 900
    height: 640
    color: Theme.surfaceSolid

    Row {
        x: 16
        y: 16
        spacing: 24

        Column {
            width: 420
            spacing: 14

            DialogHeader { title: "Odeslat čas" }
            SectionHeading { width: parent.width; text: "Aktivní" }
            Row {
                spacing: 12
                SplitButton { mainText: "❚❚"; mainTooltip: "Pozastavit"; soloTooltip: "Jen tento" }
                SplitButton { tone: "muted"; mainText: "▶"; mainTooltip: "Pokračovat"; soloTooltip: "Jen tento" }
                SplitButton {
                    buttonHeight: 26; mainWidth: 90; soloWidth: 24; fontPx: 11
                    mainText: "Aktivovat"; mainTooltip: "Aktivovat"; soloTooltip: "Jen tento"
                }
                OpenRequestButton { id: openButton; tno: "T124770" }
            }
            NoticeBanner {
                width: parent.width
                title: "Nejsi přihlášen"
                description: "Pro odeslání času se přihlas účtem Google."
                error: "Přihlášení selhalo."
                actionText: "Přihlásit"
            }
            UpdateBanner { width: parent.width; version: "1.4.0" }
            // The hover text as it shows over a control (here over the banner, below the buttons).
            Item {
                width: parent.width
                height: 1
                TipBubble { parent: gallery.contentItem; host: openButton; text: "Otevřít požadavek v Kvarnu (prostřední tlačítko: zkopírovat odkaz)" }
            }
            UpdateBanner { width: parent.width; version: "1.4.0"; busy: true; error: "podpis balíčku nesedí" }
            Row {
                spacing: 14
                ToggleSwitch { on: true; title: "Zapnuto" }
                ToggleSwitch { on: false; title: "Vypnuto" }
                ToggleSwitch { on: true; size: "sm"; title: "Malý zapnutý" }
                ToggleSwitch { on: false; size: "sm"; title: "Malý vypnutý" }
                RadioMark { on: true }
                RadioMark { on: false }
            }
            SegmentedControl {
                value: "dark"
                options: ListModel {
                    ListElement { value: "dark"; label: "Tmavý" }
                    ListElement { value: "light"; label: "Světlý" }
                    ListElement { value: "x"; label: "Třetí" }
                }
            }
            Row {
                spacing: 10
                NumberField { value: 15; title: "Nečinnost" }
                Text { text: "min"; color: Theme.text2; font.pointSize: Theme.pt(11.5); anchors.verticalCenter: parent.verticalCenter }
                ThemedSlider { width: 200; from: 0; to: 100; value: 35; title: "Podíl" }
            }
            Row {
                spacing: 10
                Repeater {
                    model: ["pin", "open", "warning", "calendar", "trash", "play", "pause", "magnifier", "person", "menu", "up", "down", "check"]
                    LineIcon { required property string modelData; name: modelData; width: 18; height: 18; stroke: Theme.text2 }
                }
            }
        }

        Item {
            width: 400
            height: 600

            Rectangle {
                id: list

                width: 180
                height: 150
                color: Theme.surface2
                border.color: Theme.border
                clip: true
                Flickable {
                    id: galleryList

                    anchors.fill: parent
                    contentHeight: 600
                    ThemedScrollBar { flickable: galleryList }
                    Column {
                        Repeater {
                            model: 30
                            Text { required property int index; text: "Řádek " + index; color: Theme.text }
                        }
                    }
                }
            }
            Item {
                y: 170
                width: 400
                height: 400

                Rectangle { anchors.fill: parent; color: Theme.surface3 }
                ModalFrame {
                    cardWidth: 300
                    DialogHeader { title: "Dokončit"; width: 298 }
                    Text { padding: 15; text: "Obsah dialogu"; color: Theme.text }
                }
            }
        }
    }
}
