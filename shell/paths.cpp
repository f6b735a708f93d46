/*
 * Builds an application's per-user folder paths from the environment or from defaults under the
 * home directory, without touching the disk, and separately creates a folder and strips other
 * users' permission bits from it and from the files directly inside.
 */
#include "paths.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace pendra::shell {
namespace {

QString baseDir(const char* variable, const char* fallbackUnderHome)
{
    // A relative value counts as unset: XDG_DATA_HOME="data" still gives .local/share under the
    // home folder.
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

bool keepPrivate(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // 0755 becomes 0700 and 0644 becomes 0600; a mode without group or other bits skips chmod. A
    // path that stat cannot reach gives false.
    return ::stat(name.constData(), &status) == 0 &&
           ((status.st_mode & 077) == 0 || ::chmod(name.constData(), status.st_mode & 07700) == 0);
}

Result<> keepFolderPrivate(const QString& folder)
{
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error)
        return Failure{
            QStringLiteral("cannot create %1: %2").arg(folder, QString::fromLocal8Bit(error.message().c_str()))};
    if (!keepPrivate(folder))
        return Failure{
            QStringLiteral("cannot make %1 private: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)))};
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        keepPrivate(folder + '/' + name);
    return {};
}

}  // namespace pendra::shell
