import QtQuick
import Pendra

// A control's hover text: asked for while `shown`, withdrawn when it is not or the control goes.
QtObject {
    id: root

    required property Item host
    property string text
    property bool shown

    onShownChanged: shown ? ToolTips.request(host, text) : ToolTips.withdraw(host)
    onTextChanged: ToolTips.update(host, text)
    Component.onDestruction: ToolTips.withdraw(host)
}
