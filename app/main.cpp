#include <QtQml/qqmlextensionplugin.h>

#include "startup.h"

Q_IMPORT_QML_PLUGIN(PendraPlugin)

int main(int argc, char** argv)
{
    return pendra::app::run(argc, argv, pendra::app::builtInServers());
}
