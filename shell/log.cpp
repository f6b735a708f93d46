#include "log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <string_view>
#include <unordered_set>
#include <unistd.h>

namespace pendra::shell {
namespace {

std::atomic<Log*> capturing = nullptr;
std::atomic<Log*> crashLog = nullptr;

// Only async-signal-safe calls: the line is assembled by hand ("[YYYY-MM-DD][HH:MM:SS][pendra][ERROR] ...").
void appendNumber(char*& out, long long value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    out += digits;
}

void appendText(char*& out, const char* text)
{
    while (*text)
        *out++ = *text++;
}

void writeCrashLine(int signal)
{
    char line[128];
    char* out = line;
    const long long now = ::time(nullptr);
    long long days = now / 86400;
    const long long secs = now % 86400;
    // Civil date from the day count (Howard Hinnant's algorithm).
    days += 719468;
    const long long era = days / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2);
    *out++ = '[';
    appendNumber(out, year, 4);
    *out++ = '-';
    appendNumber(out, month, 2);
    *out++ = '-';
    appendNumber(out, day, 2);
    appendText(out, "][");
    appendNumber(out, secs / 3600, 2);
    *out++ = ':';
    appendNumber(out, secs / 60 % 60, 2);
    *out++ = ':';
    appendNumber(out, secs % 60, 2);
    appendText(out, "][pendra][ERROR] Pendra crashed (signal ");
    appendNumber(out, signal, signal >= 10 ? 2 : 1);
    appendText(out, ")\n");
    const auto size = std::size_t(out - line);
    if (Log* log = crashLog.load()) {
        if (const int fd = log->crashDescriptor(); fd >= 0) [[maybe_unused]]
            auto written = ::write(fd, line, size);
    }
    [[maybe_unused]] auto shown = ::write(STDOUT_FILENO, line, size);
}

void onFatalSignal(int signal)
{
    writeCrashLine(signal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Whether Qt's own warning was logged before in this run. A platform that cannot do something says
// so at every try (four times a second for a blinking window on Wayland): once is enough. The
// texts kept are bounded; past that bound, every warning is logged.
bool repeatedQtWarning(const QString& message)
{
    constexpr std::size_t MAX_KEPT = 512;
    static std::mutex mutex;
    static std::unordered_set<size_t> seen;
    std::lock_guard lock(mutex);
    const size_t hash = qHash(message);
    if (seen.contains(hash))
        return true;
    if (seen.size() < MAX_KEPT)
        seen.insert(hash);
    return false;
}

void writeQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Log* log = capturing.load();
    if (!log)
        return;
    // The program's own categories name the line; the debug messages of one reach here only when
    // QT_LOGGING_RULES turned them on, and are kept. Qt's own debug messages are dropped.
    const bool ours = context.category && (std::string_view(context.category) == "pendra" ||
                                           std::string_view(context.category).starts_with("pendra."));
    const QString target = ours ? QString::fromLatin1(context.category) : QStringLiteral("qt");
    switch (type) {
    case QtDebugMsg:
        if (ours)
            log->writeDetail(target, message);
        return;
    case QtInfoMsg: return log->write(LogLevel::Info, target, message);
    case QtWarningMsg:
        if (!ours && repeatedQtWarning(message))
            return;
        return log->write(LogLevel::Warn, target, message);
    case QtCriticalMsg:
    case QtFatalMsg: return log->write(LogLevel::Error, target, message);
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

// Every record is one line: control characters (a newline in a link handed over, say) are written
// as escapes, so that no text from outside can make a line of its own.
QString escapedControls(const QString& text)
{
    const auto isControl = [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x85 || c.unicode() == 0x2028 ||
               c.unicode() == 0x2029;
    };
    if (std::none_of(text.begin(), text.end(), isControl))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isControl(c))
            escaped += c;
        else if (c == '\n')
            escaped += QLatin1String("\\n");
        else if (c == '\r')
            escaped += QLatin1String("\\r");
        else if (c == '\t')
            escaped += QLatin1String("\\t");
        else
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return escaped;
}

QString logLine(const QDateTime& utc, const QString& target, LogLevel level, const QString& message)
{
    const QDateTime t = utc.toUTC();
    return QStringLiteral("[%1][%2][%3][%4] %5")
        .arg(t.toString("yyyy-MM-dd"), t.toString("HH:mm:ss"), escapedControls(target),
             QString::fromLatin1(levelText(level)), escapedControls(message));
}

// The file is opened with the first record, so that the folder holds no empty log before that.
Log::Log(LogSettings settings)
    : m_settings(std::move(settings))
{
}

Log::~Log()
{
    Log* self = this;
    if (capturing.compare_exchange_strong(self, nullptr))
        qInstallMessageHandler(nullptr);
    self = this;
    crashLog.compare_exchange_strong(self, nullptr);
    if (m_file)
        std::fclose(m_file);
}

QString Log::filePath() const
{
    return m_settings.dir + "/" + m_settings.fileName;
}

void Log::becomeInstanceLog()
{
    std::lock_guard lock(m_mutex);
    m_settings.rotate = true;
    m_settings.toStdout = true;
}

void Log::captureQtMessages()
{
    capturing = this;
    qInstallMessageHandler(writeQtMessage);
}

void Log::logFatalSignals()
{
    crashLog = this;
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        ::sigaction(signal, &action, nullptr);
}

bool Log::openFile()
{
    QDir().mkpath(m_settings.dir);
    m_file = std::fopen(QFile::encodeName(filePath()).constData(), "ab");
    m_size = m_file ? QFileInfo(filePath()).size() : 0;
    m_fd = m_file ? fileno(m_file) : -1;
    if (m_fd >= 0)
        ::fchmod(m_fd, 0600);  // appended to by its owner only
    return m_file != nullptr;
}

void Log::write(LogLevel level, const QString& target, const QString& message)
{
    if (level >= LogLevel::Info)
        append(level, target, message);
}

void Log::writeDetail(const QString& target, const QString& message)
{
    append(LogLevel::Debug, target, message);
}

void Log::append(LogLevel level, const QString& target, const QString& message)
{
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
    m_fd = -1;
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
