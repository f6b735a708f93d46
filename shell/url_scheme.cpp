/*
 * Works out which desktop entry the session opens the scheme's links with, compares that entry's
 * program with this one, and can make this program's own entry the default. The environment is
 * read once into a UrlSchemeHome, and the lookup and the check then work from that value and the
 * files on disk, so each call sees the lists as they are now. Registration writes the entry first
 * and then lets an external tool change the default, with the outcome arriving through a callback.
 */
#include "url_scheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "desktop_entry.h"
#include "state_file.h"

namespace pendra::shell {
namespace {

// A variable that is unset, empty or made only of colons gives the fallback; "/a::/b" gives "/a"
// and "/b".
QStringList listed(const QString& variable, const QStringList& fallback)
{
    const QStringList list = qEnvironmentVariable(variable.toLatin1()).split(':', Qt::SkipEmptyParts);
    return list.isEmpty() ? fallback : list;
}

// A missing or unreadable file reads as empty text, so a search simply passes over a list that
// does not exist.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The entries named for the type in a list's "[Default Applications]" group, in their order.
QStringList defaultsIn(const QString& listText, const QString& mimeType)
{
    return desktopFileValue(listText, QStringLiteral("Default Applications"), mimeType).split(';', Qt::SkipEmptyParts);
}

// Where a desktop file id lives: "a-b.desktop" may also be the file "a/b.desktop".
QString entryPath(const UrlSchemeHome& home, const QString& id)
{
    // The user's folder comes first, so an entry there hides a system entry with the same id.
    for (const QString& dir : QStringList{home.dataHome} + home.dataDirs) {
        const QString plain = dir + "/applications/" + id;
        if (QFileInfo::exists(plain))
            return plain;
        const QString nested = dir + "/applications/" + QString(id).replace('-', '/');
        if (QFileInfo::exists(nested))
            return nested;
    }
    return {};
}

}  // namespace

UrlSchemeHome UrlSchemeHome::ofThisSession(const QString& appId, const QString& executable)
{
    const QString home = QDir::homePath();
    UrlSchemeHome h{appId,
                    executable,
                    qEnvironmentVariable("XDG_CONFIG_HOME", home + "/.config"),
                    listed("XDG_CONFIG_DIRS", {"/etc/xdg"}),
                    qEnvironmentVariable("XDG_DATA_HOME", home + "/.local/share"),
                    listed("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"}),
                    {}};
    // "ubuntu:GNOME" gives "ubuntu" and "gnome", and the latter leads to "gnome-mimeapps.list".
    for (const QString& desktop : listed("XDG_CURRENT_DESKTOP", {}))
        h.desktops << desktop.toLower();
    return h;
}

QString urlSchemeHandlerEntry(const UrlSchemeHome& home)
{
    // The lists in the order of the freedesktop rules: the desktop's own before the general one,
    // the user's configuration before the system's, then the applications folders.
    QStringList lists;
    for (const QString& dir : QStringList{home.configHome} + home.configDirs) {
        for (const QString& desktop : home.desktops)
            lists << dir + "/" + desktop + "-mimeapps.list";
        lists << dir + "/mimeapps.list";
    }
    for (const QString& dir : QStringList{home.dataHome} + home.dataDirs) {
        for (const QString& desktop : home.desktops)
            lists << dir + "/applications/" + desktop + "-mimeapps.list";
        lists << dir + "/applications/mimeapps.list";
    }
    // An id whose entry is gone does not end the search: the next id in the same list is tried,
    // then the later lists.
    for (const QString& list : lists)
        for (const QString& id : defaultsIn(readText(list), URL_SCHEME_MIME_TYPE))
            if (const QString path = entryPath(home, id); !path.isEmpty())
                return path;
    return {};
}

bool isUrlSchemeRegistered(const UrlSchemeHome& home)
{
    const QString entry = urlSchemeHandlerEntry(home);
    if (entry.isEmpty())
        return false;
    const QString program = desktopExecProgramOf(desktopEntryValue(readText(entry), "Exec"));
    // A bare program name is looked up in PATH; when it is not found there the answer is no.
    const QString resolved = program.contains('/') ? program : QStandardPaths::findExecutable(program);
    // Links are resolved on both sides, so an entry naming ".../current/bin/pendra" matches a
    // program running from ".../2.6.0/bin/pendra" while the link points there.
    return !resolved.isEmpty() &&
           QFileInfo(resolved).canonicalFilePath() == QFileInfo(home.executable).canonicalFilePath();
}

// When the entry cannot be written, `done` is called before this returns; after that, one of the
// two handlers below calls it.
void registerUrlScheme(const UrlSchemeHome& home, std::function<void(const Result<>&)> done)
{
    const QString applications = home.dataHome + "/applications";
    // The entry has to exist before it becomes the default, since the lookup skips ids without a
    // file.
    if (const Result<> written = writeFileAtomically(applications, home.entryFileName(),
                                                     applicationEntryText(home.appId, home.executable).toUtf8());
        !written)
        return done(written);
    // The process has no parent and must outlive this call, so whichever handler ends it also
    // deletes it, deferred because it is still emitting the signal.
    auto* xdgMime = new QProcess;
    // Error output is merged in so that the failure text below includes it.
    xdgMime->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(xdgMime, &QProcess::finished, xdgMime,
                     [xdgMime, done, applications](int code, QProcess::ExitStatus status) {
                         xdgMime->deleteLater();
                         if (status != QProcess::NormalExit || code != 0)
                             return done(Failure{QStringLiteral("xdg-mime skončil s chybou: %1")
                                                     .arg(QString::fromLocal8Bit(xdgMime->readAll()).trimmed())});
                         // The cache of the folder's types, for desktops that read it; without the tool the list is
                         // enough.
                         QProcess::startDetached("update-desktop-database", {"-q", applications});
                         done({});
                     });
    QObject::connect(xdgMime, &QProcess::errorOccurred, xdgMime, [xdgMime, done](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by the finished signal, which reports them;
        // handling them here too would call `done` twice.
        if (error != QProcess::FailedToStart)
            return;
        xdgMime->deleteLater();
        done(Failure{"chybí program xdg-mime (balíček xdg-utils)"});
    });
    xdgMime->start("xdg-mime", {"default", home.entryFileName(), URL_SCHEME_MIME_TYPE});
}

}  // namespace pendra::shell
