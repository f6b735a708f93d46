import QtQuick
import Pendra

// A control's hover text: asked for while `shown`, withdrawn when it is not (and by the hover texts
// themselves when the control goes).
QtObject {
    id: root

    required property Item host
    property string text
    property bool shown

    onShownChanged: shown ? ToolTips.request(host, text) : ToolTips.withdraw(host)
    onTextChanged: ToolTips.update(host, text)
}
