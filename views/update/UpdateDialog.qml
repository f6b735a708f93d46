import QtQuick
import Pendra

// The update window's dialog: the offered version, the last failure, "Odložit" and "Aktualizovat".
ModalFrame {
    id: root

    property string version
    property bool busy: false
    property string error

    signal apply()
    signal postpone()

    bare: true
    cardWidth: 440

    // Header: the window's drag area.
    Item {
        width: parent.width
        height: title.implicitHeight + 28
        MouseArea {
            anchors.fill: parent
            onPressed: root.Window.window.startSystemMove()
        }
        Row {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 11
                height: 11
                radius: 3
                color: Theme.accent
            }
            Text {
                id: title

                text: "Nová verze k dispozici"
                color: Theme.text
                font.family: Theme.font
                font.pointSize: Theme.pt(14)
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
    }
    // Body.
    Column {
        x: 16
        width: parent.width - 32
        topPadding: 16
        bottomPadding: 16
        spacing: 10
        Text {
            width: parent.width
            textFormat: Text.RichText  // StyledText has no font faces
            text: "Je dostupná verze <b><font face=\"" + Theme.mono + "\" color=\"" + Theme.accent + "\">v" + root.version
                  + "</font></b>. Chceš ji nainstalovat a restartovat aplikaci?"
            color: Theme.text
            font.family: Theme.font
            font.pointSize: Theme.pt(12.5)
            lineHeight: 1.55
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: "Je dostupná verze v" + root.version + ". Chceš ji nainstalovat a restartovat aplikaci?"
        }
        Text {
            visible: root.error !== ""
            width: parent.width
            text: "Aktualizace selhala: " + root.error
            color: Theme.danger
            font.family: Theme.mono
            font.pointSize: Theme.pt(11)
            lineHeight: 1.45
            wrapMode: Text.WrapAnywhere
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    // Buttons, right-aligned.
    Item {
        width: parent.width
        height: buttons.height + 16
        Row {
            id: buttons

            anchors.right: parent.right
            anchors.rightMargin: 16
            spacing: 8
            KitButton {
                text: "Odložit"
                enabled: !root.busy
                disabledOpacity: .5
                padX: 14
                padY: 8
                fontPx: 12
                color: Theme.surface2
                onClicked: root.postpone()
            }
            KitButton {
                text: root.busy ? "Aktualizuji…" : "Aktualizovat"
                enabled: !root.busy
                disabledOpacity: .7
                padX: 16
                padY: 8
                fontPx: 12
                color: Theme.accent
                border.width: 0
                textColor: Theme.accentFg
                onClicked: root.apply()
            }
        }
    }
}
