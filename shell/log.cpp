#include "log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <atomic>

namespace pendra::shell {
namespace {

std::atomic<Log*> capturing = nullptr;

void writeQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    Log* log = capturing.load();
    if (!log)
        return;
    switch (type) {
    case QtDebugMsg: return;
    case QtInfoMsg: return log->write(LogLevel::Info, "qt", message);
    case QtWarningMsg: return log->write(LogLevel::Warn, "qt", message);
    case QtCriticalMsg:
    case QtFatalMsg: return log->write(LogLevel::Error, "qt", message);
    }
}

const char* levelText(LogLevel level)
{
    switch (level) {
    case LogLevel::Trace: return "TRACE";
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Error: return "ERROR";
    }
    return "INFO";
}

}  // namespace

QString logLine(const QDateTime& utc, const QString& target, LogLevel level, const QString& message)
{
    const QDateTime t = utc.toUTC();
    return QStringLiteral("[%1][%2][%3][%4] %5")
        .arg(t.toString("yyyy-MM-dd"), t.toString("HH:mm:ss"), target, QString::fromLatin1(levelText(level)), message);
}

// The file is opened with the first record, so that the folder holds no empty log before that.
Log::Log(LogSettings settings) : m_settings(std::move(settings)) {}

Log::~Log()
{
    Log* self = this;
    if (capturing.compare_exchange_strong(self, nullptr))
        qInstallMessageHandler(nullptr);
    if (m_file)
        std::fclose(m_file);
}

QString Log::filePath() const
{
    return m_settings.dir + "/" + m_settings.fileName;
}

void Log::setRotation(bool rotate)
{
    std::lock_guard lock(m_mutex);
    m_settings.rotate = rotate;
}

void Log::captureQtMessages()
{
    capturing = this;
    qInstallMessageHandler(writeQtMessage);
}

bool Log::openFile()
{
    QDir().mkpath(m_settings.dir);
    m_file = std::fopen(QFile::encodeName(filePath()).constData(), "ab");
    m_size = m_file ? QFileInfo(filePath()).size() : 0;
    return m_file != nullptr;
}

void Log::write(LogLevel level, const QString& target, const QString& message)
{
    if (level < LogLevel::Info)
        return;
    const QByteArray line = (logLine(QDateTime::currentDateTimeUtc(), target, level, message) + "\n").toUtf8();
    std::lock_guard lock(m_mutex);
    if (m_settings.toStdout) {
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
        std::fflush(stdout);
    }
    if (!m_file && !openFile())
        return;  // a record that cannot be written is lost
    if (m_settings.rotate && m_size > 0 && m_size + line.size() > m_settings.maxBytes)
        rotate();
    if (!m_file)
        return;
    if (std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), m_file) == static_cast<size_t>(line.size()))
        m_size += line.size();
    std::fflush(m_file);
}

// Keeps the newest rotated files: the oldest go first, then the current file takes a dated name.
void Log::rotate()
{
    std::fclose(m_file);
    m_file = nullptr;
    QDir dir(m_settings.dir);
    const QString base = QFileInfo(m_settings.fileName).completeBaseName();
    QStringList rotated = dir.entryList({base + ".*.log"}, QDir::Files, QDir::Name);
    while (rotated.size() > m_settings.keptRotations - 1)
        dir.remove(rotated.takeFirst());
    QString target = base + "." + QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd_HH-mm-ss-zzz") + ".log";
    for (int n = 1; dir.exists(target); ++n)
        target = base + "." + QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd_HH-mm-ss-zzz") + "-" +
                 QString::number(n) + ".log";
    dir.rename(m_settings.fileName, target);
    openFile();
}

}  // namespace pendra::shell
