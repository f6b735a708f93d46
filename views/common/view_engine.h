#pragma once
// The views' engine: the views are compiled into the program, under this import path.

#include <QQmlEngine>

namespace pendra {

class ViewEngine : public QQmlEngine {
public:
    ViewEngine() { addImportPath("qrc:/qt/qml"); }
};

}  // namespace pendra
