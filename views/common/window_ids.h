#pragma once
// The program's windows for QML: WindowId.Main, WindowId.Settings, …

#include <QQmlEngine>

#include "window_id.h"

namespace pendra::qml {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(pendra::windows)
QML_NAMED_ELEMENT(WindowId)
}  // namespace pendra::qml
