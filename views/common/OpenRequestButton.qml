import QtQuick
import Pendra

// Opens the request in the work-log application; the middle button copies its link instead.
KitButton {
    id: root

    required property string tno

    implicitWidth: 20
    implicitHeight: 20
    radius: 6
    tooltip: "Otevřít požadavek v Kvarnu (prostřední tlačítko: zkopírovat odkaz)"
    onClicked: Desktop.openRequest(root.tno)

    LineIcon {
        anchors.centerIn: parent
        width: 12
        height: 12
        name: "open"
        stroke: Theme.text3
    }
    TapHandler {
        acceptedButtons: Qt.MiddleButton
        onTapped: Desktop.copyText(Desktop.requestLinkText(root.tno))
    }
}
