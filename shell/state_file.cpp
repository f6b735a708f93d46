/*
 * Saves and loads small state files so that a crash leaves either the old content or the new.
 * StateFileStore keeps at most one waiting write: callers put content in the slot under the mutex,
 * and the writer thread takes it out, writes it unlocked and reports to the callbacks. Reads go
 * straight to the disk, so they do not see content still queued. TrackerStateFile turns the queued
 * write into a waiting one, and keeps dated copies beside the main file through direct writes on
 * the caller's thread.
 */
#include "state_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <future>
#include <unistd.h>

namespace pendra::shell {
namespace {

// Left by earlier versions while state.json held a newer state than the local storage; the time
// in the state tells that now.
const QString NEWER_MARK = QStringLiteral("state.json.newer-than-storage");

// Reads errno, so it must be called before another system call can overwrite it.
QString systemError(const QString& what, const QString& path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(int fd, const QByteArray& content)
{
    qsizetype offset = 0;
    while (offset < content.size()) {
        // One call may take only part of the content: if 4 of 10 bytes are written, the next round
        // starts at offset 4 and asks for 6. A call interrupted by a signal is repeated from the
        // same offset.
        const ssize_t n = ::write(fd, content.constData() + offset, static_cast<size_t>(content.size() - offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        offset += n;
    }
    return true;
}

}  // namespace

Result<> writeFileAtomically(const QString& dir, const QString& name, const QByteArray& content)
{
    if (!QDir().mkpath(dir))
        return Failure{QStringLiteral("cannot create directory %1").arg(dir)};
    const QString target = dir + "/" + name;
    const QString temporary = target + ".tmp";
    const QByteArray tmpPath = QFile::encodeName(temporary);
    const int fd = ::open(tmpPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return Failure{systemError("cannot open", temporary)};
    ::fchmod(fd, 0600);  // a file left from before may be looser; its owner writes it here anyway
    const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    // The message is built before close(), which may change errno. When writing has already
    // failed, that error is the one returned, whatever close() says.
    const QString writeError = written ? QString() : systemError("cannot write", temporary);
    if (::close(fd) != 0 && written)
        return Failure{systemError("cannot close", temporary)};
    if (!written)
        return Failure{writeError};
    // Both names are in the same folder, so the rename replaces the target in one step and a
    // reader never finds it half written.
    if (::rename(tmpPath.constData(), QFile::encodeName(target).constData()) != 0)
        return Failure{systemError("cannot rename to", target)};
    // Flushing the folder makes the rename itself last through a power loss. The new content is
    // already in place here, so failing to open the folder does not fail the save.
    const int dirFd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

Result<std::optional<QByteArray>> readFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return std::optional<QByteArray>();
    if (!file.open(QIODevice::ReadOnly))
        return Failure{file.errorString()};
    QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so the error state is what tells a partial
    // read from a complete one.
    if (file.error() != QFileDevice::NoError)
        return Failure{file.errorString()};
    return std::optional(std::move(bytes));
}

Result<std::optional<QString>> readUtf8File(const QString& path)
{
    const Result<std::optional<QByteArray>> read = readFileBytes(path);
    if (!read)
        return Failure{read.why()};
    if (!*read)
        return std::optional<QString>();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(**read);
    if (decoder.hasError())
        return Failure{QStringLiteral("stream did not contain valid UTF-8")};
    return std::optional(std::move(text));
}

// The thread starts last because m_writer is declared last: run() uses the mutex, the conditions
// and the slot at once. For the same reason it is joined first on destruction, while they still
// exist.
StateFileStore::StateFileStore(QString dataDir, QString name)
    : m_dir(std::move(dataDir))
    , m_name(std::move(name))
    , m_writes("saving " + m_name)
    , m_writer([this](std::stop_token stop) { run(stop); })
{
}

StateFileStore::~StateFileStore()
{
    flush();
    m_writer.request_stop();
    m_wake.notify_all();
}

QString StateFileStore::path() const
{
    return m_dir + "/" + m_name;
}

Result<std::optional<QString>> StateFileStore::read() const
{
    return readUtf8File(path());
}

void StateFileStore::write(QByteArray content, Written done)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_pending)
            m_pending.emplace();
        // Newer content replaces what waits, but the callbacks add up. If A and then B are queued
        // before the writer wakes, only B is written and the callbacks of both hear B's result.
        m_pending->content = std::move(content);
        if (done)
            m_pending->done.push_back(std::move(done));
    }
    m_wake.notify_one();
}

void StateFileStore::flush()
{
    std::unique_lock lock(m_mutex);
    // An empty slot is not enough, since the writer empties it before it starts writing; m_writing
    // covers that time.
    m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
}

void StateFileStore::run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (true) {
        // Also returns on a stop request. Content still in the slot is then written first, and the
        // loop ends on the next round.
        m_wake.wait(lock, stop, [this] { return m_pending.has_value(); });
        if (!m_pending)
            return;  // stop requested with nothing queued
        Pending job = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        const Result<> written = writeFileAtomically(m_dir, m_name, job.content);
        if (written)
            m_writes.succeeded();
        else
            m_writes.failed(written.why());
        // Called without the lock, so a callback may queue another write. It must not call
        // flush(), which would wait for m_writing to clear, and that happens only after the
        // callbacks return.
        for (const auto& done : job.done)
            done(written);
        lock.lock();
        m_writing = false;
        m_idle.notify_all();
    }
}

// The time is taken once, so all of a run's side saves replace the same file. For "state.json" the
// prefix is "state-" and the name is like "state-20240105-093000.json".
TrackerStateFile::TrackerStateFile(StateFileStore& store)
    : m_store(store)
    , m_sidePrefix(QFileInfo(store.name()).completeBaseName() + "-")
    , m_besideName(m_sidePrefix + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss") + ".json")
    , m_besideWrites("saving " + m_besideName)
{
}

namespace {

// Text that is not UTF-8 is passed on as it is: it does not parse, so it counts as damaged.
StorageRead storageRead(const QString& path)
{
    const Result<std::optional<QByteArray>> read = readFileBytes(path);
    if (!read)
        return {StorageRead::Status::Failed, {}, read.why().toStdString()};
    if (!*read || (*read)->isEmpty())
        return {};  // missing; an empty file counts as missing too
    return {
        StorageRead::Status::Ok, paddedText(std::string_view((*read)->constData(), std::size_t((*read)->size()))), {}};
}

}  // namespace

StorageRead TrackerStateFile::read()
{
    return storageRead(m_store.path());
}

StorageRead TrackerStateFile::head(std::size_t bytes)
{
    QFile file(m_store.path());
    if (!file.open(QIODevice::ReadOnly))
        return {file.exists() ? StorageRead::Status::Failed : StorageRead::Status::Absent,
                {},
                file.errorString().toStdString()};
    // Gives fewer bytes when the file is shorter, and may cut a UTF-8 character at the end. An
    // empty file counts as missing, as in read().
    const QByteArray start = file.read(qint64(bytes));
    if (file.error() != QFileDevice::NoError)
        return {StorageRead::Status::Failed, {}, file.errorString().toStdString()};
    return start.isEmpty() ? StorageRead{} : StorageRead{StorageRead::Status::Ok, start.toStdString(), {}};
}

// True can also mean that a newer text was written in place of this one. Calling it on the writer
// thread would block forever, as that thread has to deliver the result.
bool TrackerStateFile::write(const std::string& text)
{
    std::promise<bool> written;
    std::future<bool> done = written.get_future();
    // Not copied: this waits until the text is written (or replaced by a newer one).
    m_store.write(QByteArray::fromRawData(text.data(), qsizetype(text.size())),
                  [&written](const Result<>& result) { written.set_value(result.ok()); });
    return done.get();
}

bool TrackerStateFile::writeBeside(const std::string& text)
{
    const Result<> written = writeFileAtomically(m_store.dir(), m_besideName, QByteArray::fromStdString(text));
    if (!written) {
        m_besideWrites.failed(written.why());
        return false;
    }
    m_besideWrites.succeeded();
    if (!m_besideAnnounced)
        qCWarning(lcShell).noquote() << QStringLiteral(
                                            "saved data that could not be read is kept as it is; this run saves to %1")
                                            .arg(besidePath());
    m_besideAnnounced = true;
    return true;
}

// "<name>-<yyyyMMdd-HHmmss>.json": their names sort by time.
QStringList TrackerStateFile::sideNames() const
{
    QStringList names = QDir(m_store.dir())
                            .entryList({m_sidePrefix + "????????"
                                                       "-??????.json"},
                                       QDir::Files, QDir::Name);
    // Newest first, which is also the order of sideCopies().
    std::reverse(names.begin(), names.end());
    return names;
}

std::vector<SideCopy> TrackerStateFile::sideCopies()
{
    std::vector<SideCopy> copies;
    for (const QString& name : sideNames())
        copies.push_back({name.toStdString(), storageRead(m_store.dir() + "/" + name)});
    return copies;
}

void TrackerStateFile::removeSideCopies(const std::vector<std::string>& names)
{
    // Only names that match the side copies' pattern in the folder now are deleted, so another
    // name in the list, such as the state file's own, is passed over.
    const QStringList present = sideNames();
    QStringList removed;
    for (const std::string& name : names)
        if (present.contains(QString::fromStdString(name)) &&
            QFile::remove(m_store.dir() + "/" + QString::fromStdString(name)))
            removed << QString::fromStdString(name);
    QFile::remove(m_store.dir() + "/" + NEWER_MARK);
    if (!removed.isEmpty())
        qCInfo(lcShell).noquote()
            << QStringLiteral("the state is saved where it belongs again; removed the copies kept beside it: %1")
                   .arg(removed.join(", "));
}

}  // namespace pendra::shell
