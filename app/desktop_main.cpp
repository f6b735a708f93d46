#include <QtQml/qqmlextensionplugin.h>

#include "startup.h"

Q_IMPORT_QML_PLUGIN(PendraPlugin)

// The desktop program, which the program loads for all but a panel bar's status (see main.cpp).
extern "C" __attribute__((visibility("default"))) int pendra_desktop_main(int argc, char** argv)
{
    return pendra::app::run(argc, argv, pendra::app::builtInServers());
}
