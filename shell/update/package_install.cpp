#include "package_install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <vector>

#include "minisign.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

namespace pendra::shell {

namespace {
constexpr int PROGRAM_PROBE_MS = 20'000;
}

std::optional<InstallLayout> InstallLayout::ofProgram(const QString& canonicalProgramPath)
{
    // <root>/<version>/bin/<name>
    const QFileInfo program(canonicalProgramPath);
    const QDir bin = program.absoluteDir();
    if (bin.dirName() != QLatin1String("bin"))
        return std::nullopt;
    const QFileInfo versionFolder(bin.absolutePath() + "/..");
    const QString version = QFileInfo(versionFolder.canonicalFilePath()).fileName();
    const QString root = QFileInfo(versionFolder.canonicalFilePath()).absolutePath();
    if (version.isEmpty() || !QFileInfo(root + "/current").isSymLink())
        return std::nullopt;
    return InstallLayout{root, version, "bin/" + program.fileName()};
}

namespace {

// The entry's path as folder names, or empty when it would leave the package's folder.
QStringList safeParts(const QString& path)
{
    if (path.isEmpty() || path.startsWith('/'))
        return {};
    QStringList parts;
    for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            parts << part;
    }
    return parts;
}

struct ArchiveReader {
    archive* handle = archive_read_new();
    ~ArchiveReader() { archive_read_free(handle); }
    QString error() const { return QString::fromLocal8Bit(archive_error_string(handle)); }
};

QString writeEntryData(archive* reader, const QString& path, int mode)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          (mode & 0111) ? 0755 : 0644);
    if (fd < 0)
        return QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    QString failure;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK) {
            failure = QStringLiteral("the package is damaged: ") + QString::fromLocal8Bit(archive_error_string(reader));
            break;
        }
        if (::pwrite(fd, block, size, offset) != ssize_t(size)) {
            failure = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
            break;
        }
    }
    if (failure.isEmpty() && ::fsync(fd) != 0)
        failure = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    ::close(fd);
    return failure;
}

QString unpackInto(const QByteArray& package, const QString& into)
{
    ArchiveReader reader;
    archive_read_support_filter_all(reader.handle);
    archive_read_support_format_tar(reader.handle);
    if (archive_read_open_memory(reader.handle, package.constData(), size_t(package.size())) != ARCHIVE_OK)
        return QStringLiteral("the package is not readable: ") + reader.error();
    // Links are made after every file, so that no file is ever written through one.
    std::vector<std::pair<QString, QString>> links;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.handle, &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK)
            return QStringLiteral("the package is damaged: ") + reader.error();
        const QString name = QString::fromUtf8(archive_entry_pathname(entry));
        const QStringList parts = safeParts(name);
        if (parts.isEmpty() && name != QLatin1String(".") && name != QLatin1String("./"))
            return QStringLiteral("the package holds a path outside its folder: ") + name;
        const QString path = into + '/' + parts.join('/');
        if (archive_entry_hardlink(entry))
            return QStringLiteral("the package holds a hard link: ") + name;
        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            if (!QDir().mkpath(path))
                return QStringLiteral("cannot create the folder ") + path;
            break;
        case AE_IFREG:
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                return QStringLiteral("cannot create the folder ") + QFileInfo(path).absolutePath();
            if (const QString failure = writeEntryData(reader.handle, path, archive_entry_perm(entry)); !failure.isEmpty())
                return failure;
            break;
        case AE_IFLNK: {
            const QString target = QString::fromUtf8(archive_entry_symlink(entry));
            if (target.isEmpty() || target.startsWith('/'))
                return QStringLiteral("the package holds a link outside its folder: ") + name;
            links.emplace_back(path, target);
            break;
        }
        default:
            return QStringLiteral("the package holds a special file: ") + name;
        }
    }
    for (const auto& [path, target] : links)
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
            return QStringLiteral("cannot create the link ") + path;
    // Every link must end inside the folder, followed through the links it passes.
    const QString inside = QFileInfo(into).canonicalFilePath() + '/';
    for (const auto& [path, target] : links) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        if (resolved.isEmpty() || !(resolved + '/').startsWith(inside))
            return QStringLiteral("the package holds a link outside its folder: ") + path.mid(into.size() + 1);
    }
    return {};
}

QString readCurrent(const QString& root)
{
    return QFileInfo(QFile::symLinkTarget(root + "/current")).fileName();
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A program that cannot even start here (built for another processor, a library missing) would
// leave nothing that runs after the switch: it must answer "--version".
QString programRuns(const QString& program)
{
    QProcess probe;
    probe.setProgram(program);
    probe.setArguments({QStringLiteral("--version")});
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.start();
    if (!probe.waitForFinished(PROGRAM_PROBE_MS)) {
        probe.kill();
        probe.waitForFinished();
        return QStringLiteral("the new version does not run: %1").arg(probe.errorString());
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("the new version does not run: it ended with %1").arg(probe.exitCode());
    return {};
}

}  // namespace

QString unpackPackage(const QByteArray& package, const QString& into)
{
    if (QFileInfo::exists(into))
        return QStringLiteral("the folder %1 exists already").arg(into);
    if (!QDir().mkpath(into))
        return QStringLiteral("cannot create the folder ") + into;
    const QString failure = unpackInto(package, into);
    if (!failure.isEmpty())
        QDir(into).removeRecursively();
    return failure;
}

QString switchCurrent(const QString& root, const QString& version)
{
    const QString staged = root + "/.current-" + version;
    QFile::remove(staged);
    if (::symlink(QFile::encodeName(version).constData(), QFile::encodeName(staged).constData()) != 0)
        return QStringLiteral("cannot create the link %1: %2").arg(staged, QString::fromLocal8Bit(strerror(errno)));
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(root + "/current").constData()) != 0) {
        const QString failure = QStringLiteral("cannot switch to version %1: %2").arg(version, QString::fromLocal8Bit(strerror(errno)));
        QFile::remove(staged);
        return failure;
    }
    syncFolder(root);
    return {};
}

QString installPackage(const InstallLayout& layout, const QByteArray& package, const QString& version)
{
    if (safeParts(version).size() != 1 || version.startsWith('.'))
        return QStringLiteral("the version %1 cannot name a folder").arg(version);
    const QString folder = layout.versionFolder(version);
    const QString previous = readCurrent(layout.root);
    if (previous == version)
        return QStringLiteral("version %1 is installed already").arg(version);
    const QString incoming = layout.root + "/.incoming-" + version;
    QDir(incoming).removeRecursively();  // left by an installation that was cut off
    if (const QString failure = unpackPackage(package, incoming); !failure.isEmpty())
        return failure;
    const QFileInfo program(incoming + '/' + layout.programPath);
    if (!program.isFile() || !program.isExecutable()) {
        QDir(incoming).removeRecursively();
        return QStringLiteral("the package holds no program %1").arg(layout.programPath);
    }
    if (const QString failure = programRuns(program.filePath()); !failure.isEmpty()) {
        QDir(incoming).removeRecursively();
        return failure;
    }
    // A folder of this version can only be left by an earlier installation that did not come up.
    QDir(folder).removeRecursively();
    if (!QDir().rename(incoming, folder)) {
        QDir(incoming).removeRecursively();
        return QStringLiteral("cannot move the new version to ") + folder;
    }
    const UpdateTrial trial(layout);
    trial.record(version, previous);
    if (const QString failure = switchCurrent(layout.root, version); !failure.isEmpty()) {
        trial.forget();
        QDir(folder).removeRecursively();
        return failure;
    }
    return {};
}

QString installSignedPackage(const std::optional<InstallLayout>& layout, const QByteArray& publicKeyBase64,
                             const QByteArray& package, const QString& signatureBase64, const QString& version)
{
    if (!layout)
        return QStringLiteral("this copy of the program is not installed in a way that can be updated");
    const std::optional<MinisignKey> key = readMinisignKey(publicKeyBase64);
    if (!key)
        return QStringLiteral("this build holds no valid key to check updates with");
    const auto signature = QByteArray::fromBase64Encoding(signatureBase64.toLatin1().trimmed(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    if (!signature)
        return QStringLiteral("the signature is not readable");
    if (const QString failure = verifyMinisign(*key, *signature, package); !failure.isEmpty())
        return failure;
    return installPackage(*layout, package, version);
}

void UpdateTrial::record(const QString& newVersion, const QString& previousVersion) const
{
    QFile::remove(startedPath());
    QSaveFile file(recordPath());
    if (file.open(QIODevice::WriteOnly)) {
        file.write((newVersion + '\n' + previousVersion + '\n').toUtf8());
        file.commit();
    }
}

void UpdateTrial::forget() const
{
    QFile::remove(startedPath());
    QFile::remove(recordPath());
}

UpdateTrial::StartDecision UpdateTrial::atStart() const
{
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList versions = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    if (versions.size() != 2 || versions[0] != m_layout.version)
        return {};  // the record of another version: not this start's business
    if (!QFileInfo::exists(startedPath())) {
        QFile started(startedPath());
        started.open(QIODevice::WriteOnly);
        return {};
    }
    const QString previous = versions[1];
    const QString reason = QStringLiteral("version %1 did not come up at its first start after the update; "
                                          "running version %2 again")
                               .arg(m_layout.version, previous);
    if (!QFileInfo(m_layout.versionFolder(previous) + '/' + m_layout.programPath).isExecutable() ||
        !switchCurrent(m_layout.root, previous).isEmpty()) {
        forget();
        return {{}, QStringLiteral("version %1 did not come up at its last start, and version %2 cannot be run again")
                        .arg(m_layout.version, previous)};
    }
    forget();
    return {previous, reason};
}

QString UpdateTrial::cameUp() const
{
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList versions = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    file.close();
    if (versions.size() != 2 || versions[0] != m_layout.version)
        return {};
    forget();
    static const QRegularExpression versionName(QStringLiteral("^\\d+\\.\\d+\\.\\d+"));
    QStringList removed;
    for (const QString& name : QDir(m_layout.root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (name != versions[0] && name != versions[1] && versionName.match(name).hasMatch() &&
            QDir(m_layout.versionFolder(name)).removeRecursively())
            removed << name;
    QString said = QStringLiteral("version %1 came up after the update; version %2 is kept").arg(versions[0], versions[1]);
    if (!removed.isEmpty())
        said += QStringLiteral("; removed older versions: ") + removed.join(", ");
    return said;
}

}  // namespace pendra::shell
