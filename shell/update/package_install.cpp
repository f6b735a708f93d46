/*
 * Installs a package as a version folder of its own beside the others and makes the link "current"
 * name it. A signed package is verified first; then, under a lock on the root, it is unpacked into
 * a hidden folder, its program is run once to state its version, and the tree is renamed into
 * place before the link is switched. Each failure before the switch leaves "current" as it was. A
 * trial recorded just before the switch carries over to the new version's starts: atStart goes
 * back to the previous version when an earlier start was not followed by cameUp, and cameUp ends
 * the trial and removes older versions.
 */
#include "package_install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <vector>

#include "minisign.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pendra::shell {

namespace {
constexpr int PROGRAM_PROBE_MS = 20'000;
// An unpacked tree may be this many times its package, and never larger than the last limit.
constexpr qint64 UNPACKED_PER_PACKED = 10;
constexpr qint64 LARGEST_TREE = 1LL << 30;
// How the program and its packages name themselves with their version: "Pendra 2.6.0".
const QString PRODUCT = QStringLiteral("Pendra");
}  // namespace

// For /opt/pendra/2.6.0/bin/pendra this gives the root /opt/pendra, the version 2.6.0 and the
// program path bin/pendra. None when the program is not in a folder named bin.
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
    // The link "current" beside the version folder is what tells an installation from a program
    // that merely lies in some bin folder.
    if (version.isEmpty() || !QFileInfo(root + "/current").isSymLink())
        return std::nullopt;
    return InstallLayout{root, version, "bin/" + program.fileName()};
}

namespace {

// The entry's path as folder names, or empty when it would leave the package's folder.
QStringList safeParts(const QString& path)
{
    // "./bin//pendra" gives bin and pendra. A ".." is refused wherever it stands, so "a/../b" is
    // refused too although it would stay inside. "." also gives an empty list, so a caller that
    // accepts the folder itself has to look at the name.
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

// How much an unpacked tree may hold, and how much of that is still free.
struct Room {
    qint64 limit;
    // Starts full: Room{limit} sets only the limit, and this initialiser copies it.
    qint64 left = limit;
};

// Writes the entry's data, counting it against the tree's room.
Result<> writeEntryData(archive* reader, const QString& path, int mode, Room& room)
{
    // O_EXCL makes a second entry of the same path fail instead of overwriting the first. Of the
    // entry's mode only the question whether anyone may execute it survives; set-user-id bits and
    // the like are dropped.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          (mode & 0111) ? 0755 : 0644);
    if (fd < 0)
        return Failure{QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)))};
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
        // Counted before the write, so the block that would go over the limit is not written.
        room.left -= qint64(size);
        if (room.left < 0) {
            failure = QStringLiteral("the package unpacks to more than %1 bytes").arg(room.limit);
            break;
        }
        // Each block goes to the offset the reader names, since the blocks of a sparse entry need
        // not follow each other. A short write counts as a failure.
        if (::pwrite(fd, block, size, offset) != ssize_t(size)) {
            failure = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
            break;
        }
    }
    // The contents must reach the disk before "current" can name this tree; otherwise a power loss
    // after the switch could leave a version with empty files. Skipped after a failure, so that
    // the first reason is the one reported.
    if (failure.isEmpty() && ::fsync(fd) != 0)
        failure = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    ::close(fd);
    if (!failure.isEmpty())
        return Failure{failure};
    return {};
}

// The room is this call's own copy, but every file of the package draws on it by reference, so the
// limit holds for the whole tree and not for each file.
Result<> unpackInto(QFile& package, const QString& into, Room room)
{
    ArchiveReader reader;
    archive_read_support_filter_all(reader.handle);
    archive_read_support_format_tar(reader.handle);
    // libarchive reads the descriptor itself, past QFile's own position and buffer, so the
    // descriptor must be rewound here; checking the signature has already read the file to its
    // end.
    if (::lseek(package.handle(), 0, SEEK_SET) != 0 ||
        archive_read_open_fd(reader.handle, package.handle(), 1 << 16) != ARCHIVE_OK)
        return Failure{QStringLiteral("the package is not readable: ") + reader.error()};
    // Links are made after every file, so that no file is ever written through one.
    std::vector<std::pair<QString, QString>> links;
    archive_entry* entry = nullptr;
    for (int entries = 0;; ++entries) {
        const int status = archive_read_next_header(reader.handle, &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK)
            return Failure{QStringLiteral("the package is damaged: ") + reader.error()};
        // Checked after the end of the archive, so a package with exactly the greatest number of
        // entries passes and the next entry is refused.
        if (entries == MAX_PACKAGE_ENTRIES)
            return Failure{QStringLiteral("the package holds more than %1 entries").arg(MAX_PACKAGE_ENTRIES)};
        const QString name = QString::fromUtf8(archive_entry_pathname(entry));
        const QStringList parts = safeParts(name);
        // An empty list stands for a refused path as well as for the package's own folder; only
        // the two spellings of the latter may go on.
        if (parts.isEmpty() && name != QLatin1String(".") && name != QLatin1String("./"))
            return Failure{QStringLiteral("the package holds a path outside its folder: ") + name};
        const QString path = into + '/' + parts.join('/');
        // In libarchive a hard link is not a file type of its own, so the switch below would not
        // single it out.
        if (archive_entry_hardlink(entry))
            return Failure{QStringLiteral("the package holds a hard link: ") + name};
        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            if (!QDir().mkpath(path))
                return Failure{QStringLiteral("cannot create the folder ") + path};
            break;
        case AE_IFREG:
            // An archive may list a file without listing its folder first.
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                return Failure{QStringLiteral("cannot create the folder ") + QFileInfo(path).absolutePath()};
            if (Result<> written = writeEntryData(reader.handle, path, archive_entry_perm(entry), room); !written)
                return written;
            break;
        case AE_IFLNK: {
            const QString target = QString::fromUtf8(archive_entry_symlink(entry));
            // Only absolute and empty targets are refused here. A relative one may pass through
            // other links, so where it ends can be judged only once all of them exist.
            if (target.isEmpty() || target.startsWith('/'))
                return Failure{QStringLiteral("the package holds a link outside its folder: ") + name};
            links.emplace_back(path, target);
            break;
        }
        default: return Failure{QStringLiteral("the package holds a special file: ") + name};
        }
    }
    for (const auto& [path, target] : links)
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
            return Failure{QStringLiteral("cannot create the link ") + path};
    // Every link must end inside the folder, followed through the links it passes.
    const QString inside = QFileInfo(into).canonicalFilePath() + '/';
    for (const auto& [path, target] : links) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        // A path that does not resolve, because its link dangles or runs in a circle, comes back
        // empty and is refused too.
        if (resolved.isEmpty() || !(resolved + '/').startsWith(inside))
            return Failure{QStringLiteral("the package holds a link outside its folder: ") + path.mid(into.size() + 1)};
    }
    return {};
}

// The version that "current" names, taken from the last part of the link's target; empty when
// there is no such link.
QString readCurrent(const QString& root)
{
    return QFileInfo(QFile::symLinkTarget(root + "/current")).fileName();
}

// Makes a rename in the folder last through a power loss. A failure is ignored: the rename has
// already taken effect for running programs.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// What a program answers to "--version": it must run here at all (a program built for another
// processor, or missing a library, would leave nothing that runs after the switch), and say which
// version it is.
Result<QString> versionAnswer(const QString& program)
{
    QProcess probe;
    probe.setProgram(program);
    probe.setArguments({QStringLiteral("--version")});
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.start();
    // False both when the program could not be started and when it is still running after 20
    // seconds. The second wait collects the killed process before the QProcess goes.
    if (!probe.waitForFinished(PROGRAM_PROBE_MS)) {
        probe.kill();
        probe.waitForFinished();
        return Failure{QStringLiteral("the new version does not run: %1").arg(probe.errorString())};
    }
    // The exit code means something only after a normal exit, so a crash is asked about first.
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return Failure{QStringLiteral("the new version does not run: it ended with %1").arg(probe.exitCode())};
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

// One installation at a time in a root, whoever runs it (this program, another copy of it, or
// scripts/install.sh): an exclusive lock on the root folder, held until it goes.
class InstallLock {
public:
    explicit InstallLock(const QString& root)
        : m_fd(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // Does not wait: when another holder has the lock, held() is false at once. The lock
        // belongs to the open descriptor, so the system releases it even when the program crashes,
        // and O_CLOEXEC keeps the program that is probed during an installation from inheriting
        // it.
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~InstallLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;
    bool held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

// A new, empty folder of its own for one installation's unpacking; empty when none can be made.
QString freshFolder(const QString& root, const QString& version)
{
    // mkdtemp replaces the six X in place, so it needs a writable buffer. The folder lies in the
    // root so that the later move to its final name is a plain rename within one file system.
    QByteArray pattern = QFile::encodeName(root + "/.incoming-" + version + "-XXXXXX");
    return ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
}

// What installations and downloads that were cut off left behind (only while the lock is held). A
// download in progress holds a lock on its file.
void removeLeftovers(const QString& root)
{
    for (const QString& name : QDir(root).entryList({QStringLiteral(".incoming-*")}, QDir::Dirs | QDir::Hidden))
        QDir(root + '/' + name).removeRecursively();
    for (const QString& name : QDir(root).entryList({QStringLiteral(".download-*")}, QDir::Files | QDir::Hidden)) {
        const QByteArray path = QFile::encodeName(root + '/' + name);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // Getting the lock shows that no download is writing the file any more; one in progress
        // keeps its lock and its file stays.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        if (fd >= 0)
            ::close(fd);
    }
}

// Unpacks the open package file into the folder `into`, which must be new or empty; removes what
// it wrote when it fails.
Result<> unpackPackage(QFile& package, const QString& into)
{
    if (!QDir(into).isEmpty() || (!QFileInfo::exists(into) && !QDir().mkpath(into)))
        return Failure{QStringLiteral("cannot unpack into %1: it is not a new, empty folder").arg(into)};
    // A package of 5 MiB may unpack to 50 MiB; from about 102 MiB on, the fixed limit of 1 GiB
    // decides. An empty package is counted as one byte.
    const qint64 limit = std::min(LARGEST_TREE, UNPACKED_PER_PACKED * std::max<qint64>(1, package.size()));
    Result<> unpacked = unpackInto(package, into, Room{limit});
    if (!unpacked)
        QDir(into).removeRecursively();
    return unpacked;
}

Result<> installOpenPackage(const InstallLayout& layout, QFile& package, const QString& version);

bool namesVersion(const QString& text, const QString& version)
{
    // The space after the version is needed: "Pendra 2.6.0 stable" names 2.6.0, but "Pendra
    // 2.6.01" and "Pendra 2.6.0-beta" do not.
    const QString named = PRODUCT + ' ' + version;
    return text == named || text.startsWith(named + ' ');
}

}  // namespace

// The link is made under another name and renamed over "current", so whoever opens "current"
// meanwhile finds the old version or the new one, and not a gap. Its target is the bare folder
// name, which keeps the link valid when the root is moved.
Result<> switchCurrent(const QString& root, const QString& version)
{
    const QString staged = root + "/.current-" + version;
    // symlink does not replace an existing name, so one left by an interrupted switch has to go
    // first.
    QFile::remove(staged);
    if (::symlink(QFile::encodeName(version).constData(), QFile::encodeName(staged).constData()) != 0)
        return Failure{
            QStringLiteral("cannot create the link %1: %2").arg(staged, QString::fromLocal8Bit(strerror(errno)))};
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(root + "/current").constData()) != 0) {
        // Built before the clean-up, because removing the staged link may change errno.
        const Failure failure{
            QStringLiteral("cannot switch to version %1: %2").arg(version, QString::fromLocal8Bit(strerror(errno)))};
        QFile::remove(staged);
        return failure;
    }
    syncFolder(root);
    return {};
}

// Does nothing while an installation is running, since its unpacking folder would look like a
// leftover.
void removeInterruptedInstalls(const InstallLayout& layout)
{
    const InstallLock lock(layout.root);
    if (lock.held())
        removeLeftovers(layout.root);
}

// Checks no signature. The version must still match what the packaged program says of itself.
Result<> installPackage(const InstallLayout& layout, const QString& package, const QString& version)
{
    QFile file(package);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("the package cannot be read: ") + file.errorString()};
    return installOpenPackage(layout, file, version);
}

namespace {

Result<> installOpenPackage(const InstallLayout& layout, QFile& package, const QString& version)
{
    // The version becomes a folder name in the root: "2.6.0" is one part, while "a/b" has two and
    // ".." none. A leading dot is kept for the working names, such as .incoming- and .current-.
    if (safeParts(version).size() != 1 || version.startsWith('.'))
        return Failure{QStringLiteral("the version %1 cannot name a folder").arg(version)};
    const InstallLock lock(layout.root);
    if (!lock.held())
        return Failure{QStringLiteral("another installation of Pendra is in progress")};
    const QString folder = layout.versionFolder(version);
    // Read under the lock, so that no other installation can switch the link between this reading
    // and the record of the trial.
    const QString previous = readCurrent(layout.root);
    if (previous == version)
        return Failure{QStringLiteral("version %1 is installed already").arg(version)};
    removeLeftovers(layout.root);
    const QString incoming = freshFolder(layout.root, version);
    if (incoming.isEmpty())
        return Failure{QStringLiteral("cannot create a folder in %1: %2")
                           .arg(layout.root, QString::fromLocal8Bit(strerror(errno)))};
    if (Result<> unpacked = unpackPackage(package, incoming); !unpacked)
        return unpacked;
    // For every refusal between unpacking and the move: it takes the unpacked tree away again and
    // hands back the reason.
    const auto refuse = [&incoming](const QString& why) {
        QDir(incoming).removeRecursively();
        return Failure{why};
    };
    const QFileInfo program(incoming + '/' + layout.programPath);
    if (!program.isFile() || !program.isExecutable())
        return refuse(QStringLiteral("the package holds no program %1").arg(layout.programPath));
    // The program runs from the unpacking folder, while "current" still names the old version, so
    // one that cannot run here costs nothing but the download.
    const Result<QString> answer = versionAnswer(program.filePath());
    if (!answer)
        return refuse(answer.why());
    // Stricter than namesVersion: the whole answer has to be "Pendra 2.6.0" for version 2.6.0,
    // with nothing after it.
    if (*answer != PRODUCT + ' ' + version)
        return refuse(QStringLiteral("the package is not version %1 (its program says: %2)").arg(version, *answer));
    // A folder of this version can only be left by an earlier installation that did not come up.
    QDir(folder).removeRecursively();
    // The rename needs the name to be free, hence the removal before it. On failure the tree is
    // still in the unpacking folder, where refuse removes it.
    if (!QDir().rename(incoming, folder))
        return refuse(QStringLiteral("cannot move the new version to ") + folder);
    // The tree that "current" is about to name is whole.
    if (!QFileInfo(folder + '/' + layout.programPath).isExecutable()) {
        QDir(folder).removeRecursively();
        return Failure{QStringLiteral("the new version's folder lost its program")};
    }
    const UpdateTrial trial(layout);
    // Recorded before the switch, so that a start right after it already finds the trial. If the
    // program is cut off between the two steps, the old version starts, sees a record that names
    // another version and ignores it.
    trial.record(version, previous);
    if (Result<> switched = switchCurrent(layout.root, version); !switched) {
        trial.forget();
        QDir(folder).removeRecursively();
        return switched;
    }
    return {};
}

}  // namespace

// Nothing of the package is unpacked or run until its signature and the version in its trusted
// comment have both passed.
Result<> installSignedPackage(const std::optional<InstallLayout>& layout, const QByteArray& publicKeyBase64,
                              const QString& package, const QString& signatureBase64, const QString& version)
{
    if (!layout)
        return Failure{QStringLiteral("this copy of the program is not installed in a way that can be updated")};
    const std::optional<MinisignKey> key = readMinisignKey(publicKeyBase64);
    if (!key)
        return Failure{QStringLiteral("this build holds no valid key to check updates with")};
    // The signature comes as Base64 of the whole four-line signature text; two of those lines are
    // Base64 once more, which verifyMinisign decodes.
    const auto signature =
        QByteArray::fromBase64Encoding(signatureBase64.toLatin1().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!signature)
        return Failure{QStringLiteral("the signature is not readable")};
    // One open file: what is checked is what is unpacked.
    QFile file(package);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("the package cannot be read: ") + file.errorString()};
    const Result<QString> trustedComment = verifyMinisign(*key, *signature, file);
    if (!trustedComment)
        return Failure{trustedComment.why()};
    // The signer names the version it signed: an older signed package offered as a newer version
    // (a rollback to a release with known faults) is refused.
    if (!namesVersion(*trustedComment, version))
        return Failure{
            QStringLiteral("the package is not version %1 (its signature says: %2)").arg(version, *trustedComment)};
    return installOpenPackage(*layout, file, version);
}

void UpdateTrial::record(const QString& newVersion, const QString& previousVersion) const
{
    // A start mark left from an earlier trial would make the first start of the new version look
    // like its second, and atStart would go back at once.
    QFile::remove(startedPath());
    QSaveFile file(recordPath());
    if (file.open(QIODevice::WriteOnly)) {
        // Two lines, the new version and then the previous one, such as 2.6.0 and 2.5.1. QSaveFile
        // puts them in place only at the commit, so a half-written record is not seen.
        file.write((newVersion + '\n' + previousVersion + '\n').toUtf8());
        file.commit();
    }
}

void UpdateTrial::forget() const
{
    QFile::remove(startedPath());
    QFile::remove(recordPath());
}

// The first start under a trial leaves a mark and goes on. When a later start finds the mark,
// cameUp has not run since, and "current" is switched back; the answer then holds the previous
// version and the reason. With no trial for this version both are empty.
UpdateTrial::StartDecision UpdateTrial::atStart() const
{
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList versions = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // An update made when "current" named nothing records an empty previous version, which leaves
    // one line here: there is nothing to go back to, so no decision is taken.
    if (versions.size() != 2 || versions[0] != m_layout.version)
        return {};  // the record of another version: not this start's business
    if (!QFileInfo::exists(startedPath())) {
        QFile started(startedPath());
        started.open(QIODevice::WriteOnly);
        return {};
    }
    const QString& previous = versions[1];
    const QString reason = QStringLiteral(
                               "version %1 did not come up at its first start after the update; "
                               "running version %2 again")
                               .arg(m_layout.version, previous);
    // The order matters: the link is switched only after the previous version's program has been
    // found, so "current" is not pointed at a folder that cannot start.
    if (!QFileInfo(m_layout.versionFolder(previous) + '/' + m_layout.programPath).isExecutable() ||
        !switchCurrent(m_layout.root, previous)) {
        // Ended here as well, or each later start would try the same return again.
        forget();
        return {{},
                QStringLiteral("version %1 did not come up at its last start, and version %2 cannot be run again")
                    .arg(m_layout.version, previous)};
    }
    forget();
    return {previous, reason};
}

// To be called once the program is up; until then the next start counts this one as failed. Empty
// when no trial of this version was open.
QString UpdateTrial::cameUp() const
{
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList versions = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    file.close();
    if (versions.size() != 2 || versions[0] != m_layout.version)
        return {};
    // Before the older versions are removed: a program stopped in the middle of that must not be
    // taken for one that did not come up.
    forget();
    // Anchored at the start only, so "2.6.0-beta" counts as a version folder too, while a folder
    // such as "data" is left alone.
    static const QRegularExpression versionName(QStringLiteral("^\\d+\\.\\d+\\.\\d+"));
    QStringList removed;
    // Links are left out of the list, "current" among them. A folder that cannot be removed
    // completely is not reported as removed.
    for (const QString& name : QDir(m_layout.root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (name != versions[0] && name != versions[1] && versionName.match(name).hasMatch() &&
            QDir(m_layout.versionFolder(name)).removeRecursively())
            removed << name;
    QString said =
        QStringLiteral("version %1 came up after the update; version %2 is kept").arg(versions[0], versions[1]);
    if (!removed.isEmpty())
        said += QStringLiteral("; removed older versions: ") + removed.join(", ");
    return said;
}

}  // namespace pendra::shell
