#include "paths.h"

#include <QDir>

namespace pendra::shell {
namespace {

QString baseDir(const char* variable, const char* fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + "/" + fallbackUnderHome;
}

}  // namespace

AppPaths AppPaths::forApplication(const QString& appId)
{
    const QString data = baseDir("XDG_DATA_HOME", ".local/share");
    const QString state = baseDir("XDG_STATE_HOME", ".local/state");
    const QString config = baseDir("XDG_CONFIG_HOME", ".config");
    return {data + "/" + appId, state + "/" + appId, config + "/autostart", data + "/applications"};
}

}  // namespace pendra::shell
