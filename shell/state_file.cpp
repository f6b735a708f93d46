#include "state_file.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pendra::shell {
namespace {

const QString STATE_FILE = QStringLiteral("state.json");

QString systemError(const QString& what, const QString& path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(int fd, const QByteArray& content)
{
    qsizetype offset = 0;
    while (offset < content.size()) {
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

QString writeFileAtomically(const QString& dir, const QString& name, const QByteArray& content)
{
    if (!QDir().mkpath(dir))
        return QStringLiteral("cannot create directory %1").arg(dir);
    const QString target = dir + "/" + name;
    const QString temporary = target + ".tmp";
    const QByteArray tmpPath = QFile::encodeName(temporary);
    const int fd = ::open(tmpPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return systemError("cannot open", temporary);
    const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    const QString writeError = written ? QString() : systemError("cannot write", temporary);
    if (::close(fd) != 0 && written)
        return systemError("cannot close", temporary);
    if (!written)
        return writeError;
    if (::rename(tmpPath.constData(), QFile::encodeName(target).constData()) != 0)
        return systemError("cannot rename to", target);
    const int dirFd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

FileReadResult readUtf8File(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString()};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return {std::nullopt, QStringLiteral("stream did not contain valid UTF-8")};
    return {std::move(text), {}};
}

StateFileStore::StateFileStore(QString dataDir)
    : m_dir(std::move(dataDir)), m_writer([this](std::stop_token stop) { run(stop); })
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
    return m_dir + "/" + STATE_FILE;
}

FileReadResult StateFileStore::read() const
{
    return readUtf8File(path());
}

void StateFileStore::write(QString json, std::function<void(QString)> done)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_pending)
            m_pending.emplace();
        m_pending->content = json.toUtf8();
        if (done)
            m_pending->done.push_back(std::move(done));
    }
    m_wake.notify_one();
}

void StateFileStore::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
}

void StateFileStore::run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, stop, [this] { return m_pending.has_value(); });
        if (!m_pending)
            return;  // stop requested with nothing queued
        Pending job = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        const QString error = writeFileAtomically(m_dir, STATE_FILE, job.content);
        for (const auto& done : job.done)
            done(error);
        lock.lock();
        m_writing = false;
        m_idle.notify_all();
    }
}

std::optional<std::string> TrackerStateFile::read()
{
    const FileReadResult result = m_store.read();
    if (!result.text || result.text->isEmpty())
        return std::nullopt;
    return result.text->toStdString();
}

void TrackerStateFile::write(const std::string& json)
{
    m_store.write(QString::fromStdString(json));
}

}  // namespace pendra::shell
