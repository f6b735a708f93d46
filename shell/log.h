#pragma once
// The log: standard output and "Pendra.log", info and above, lines of the form
// "[YYYY-MM-DD][HH:MM:SS][target][LEVEL] message" in UTC, rotated at a size limit.

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <atomic>
#include <mutex>
#include <cstdio>

namespace pendra::shell {

enum class LogLevel { Trace = 1, Debug = 2, Info = 3, Warn = 4, Error = 5 };

struct LogSettings {
    QString dir;
    QString fileName = "Pendra.log";
    qint64 maxBytes = 5'000'000;
    int keptRotations = 3;
    // Only the running instance shows its log on standard output and rotates the file; a later
    // start only appends, and its output is the answer a script reads.
    bool toStdout = true;
    bool rotate = true;
};

// A record's line; control characters in the target and the message are written as escapes
// ("\n", "\u001b"), so that every record is one line.
QString logLine(const QDateTime& utc, const QString& target, LogLevel level, const QString& message);

// The sink of the program's records: they go through the logging categories, and the running
// program's log takes them once it captures Qt's messages. Safe to use from any thread.
class Log {
public:
    explicit Log(LogSettings settings);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Info and above; the levels below are dropped.
    void write(LogLevel level, const QString& target, const QString& message);
    // A debug record that was asked for (a logging category turned on).
    void writeDetail(const QString& target, const QString& message);
    QString filePath() const;
    // This process is now the running instance: it rotates the file and shows the log on standard
    // output.
    void becomeInstanceLog();
    // Qt's messages go into this log too, until it is destroyed: the platform's and QML's warnings
    // and a fatal error before an abort (target "qt"), and those of the program's logging
    // categories (their name as the target), with the debug messages that QT_LOGGING_RULES turned on.
    void captureQtMessages();
    // A crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) writes one error line before the process ends.
    void logFatalSignals();
    int crashDescriptor() const { return m_fd; }

private:
    void append(LogLevel level, const QString& target, const QString& message);
    void rotate();
    bool openFile();

    LogSettings m_settings;
    std::mutex m_mutex;
    std::FILE* m_file = nullptr;
    std::atomic<int> m_fd = -1;  // the file's descriptor, for the crash line
    qint64 m_size = 0;
};

}  // namespace pendra::shell
