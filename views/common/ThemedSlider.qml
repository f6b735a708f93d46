import QtQuick
import Pendra

// A range slider: a 4 px track and a 14 px accent thumb with its 3 px ring.
KitSlider {
    id: root

    property string title  // its accessible name

    implicitWidth: 200
    implicitHeight: 20
    handleWidth: 14
    Accessible.role: Accessible.Slider
    Accessible.name: root.title
    // A tool's step is the user's move, told to the model like one made with the mouse.
    Accessible.onIncreaseAction: root.increase()
    Accessible.onDecreaseAction: root.decrease()

    Rectangle {
        y: (root.height - height) / 2
        width: root.width
        height: 4
        radius: 4
        color: Theme.border2
    }
    Rectangle {
        x: root.visualPosition * (root.width - root.handleWidth) - 3
        y: (root.height - height) / 2
        width: 20
        height: 20
        radius: 10
        color: Theme.accentDim

        Rectangle {
            anchors.centerIn: parent
            width: 14
            height: 14
            radius: 7
            color: Theme.accent
        }
    }
}
