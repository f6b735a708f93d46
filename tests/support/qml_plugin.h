#pragma once
// The program's QML module, linked in statically: imported once per test program.

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PendraPlugin)
