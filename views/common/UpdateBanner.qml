import QtQuick
import Pendra

// Offers the newer version that the view's update watcher found.
Rectangle {
    id: root

    property string version
    property bool busy: false
    property string error

    signal apply()
    signal dismiss()

    implicitHeight: content.implicitHeight + 20
    radius: Theme.radiusSm
    color: Theme.accentDim
    border.color: Theme.accent
    border.width: 1

    Column {
        id: content

        x: 13
        y: 10
        width: root.width - 26
        spacing: 6

        Flow {
            width: parent.width
            spacing: 12

            Text {
                height: later.height
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.RichText  // StyledText has no font faces
                text: "Nová verze <font face=\"" + Theme.mono + "\" color=\"" + Theme.accent + "\">v" + root.version
                      + "</font> je k dispozici"
                color: Theme.text
                font.pointSize: Theme.pt(12)
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: "Nová verze v" + root.version + " je k dispozici"
            }
            Row {
                spacing: 8

                KitButton {
                    text: root.busy ? "Aktualizuji…" : "Aktualizovat a restartovat"
                    enabled: !root.busy
                    disabledOpacity: .6
                    padX: 12
                    padY: 6
                    fontPx: 11
                    color: Theme.accent
                    border.width: 0
                    textColor: Theme.accentFg
                    onClicked: root.apply()
                }
                KitButton {
                    id: later

                    text: "Později"
                    enabled: !root.busy
                    disabledOpacity: .5
                    padX: 12
                    padY: 6
                    fontPx: 11
                    onClicked: root.dismiss()
                }
            }
        }
        Text {
            visible: root.error !== ""
            width: parent.width
            text: "Aktualizace selhala: " + root.error
            color: Theme.danger
            font.family: Theme.mono
            font.pointSize: Theme.pt(11)
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
