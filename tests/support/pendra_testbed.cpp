// The program as the tests run it against their fake servers on loopback: the same start-up, with
// the servers taken from the environment instead of the build settings.
#include <QFile>
#include <QtQml/qqmlextensionplugin.h>

#include "startup.h"

Q_IMPORT_QML_PLUGIN(PendraPlugin)

int main(int argc, char** argv)
{
    const auto env = [](const char* name) { return qEnvironmentVariable(name); };
    QFile authority(env("PENDRA_TESTBED_CA_FILE"));
    const QString trusted = authority.open(QIODevice::ReadOnly) ? QString::fromLatin1(authority.readAll()) : QString();
    return pendra::app::run(argc, argv,
                            {env("PENDRA_TESTBED_SERVER"),
                             env("PENDRA_TESTBED_CLIENT_ID"),
                             env("PENDRA_TESTBED_CLIENT_SECRET"),
                             env("PENDRA_TESTBED_DOMAIN"),
                             env("PENDRA_TESTBED_GOOGLE"),
                             env("PENDRA_TESTBED_GOOGLE"),
                             {},
                             trusted});
}
