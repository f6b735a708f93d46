#pragma once
// The records of one logging category while it lives, by level and all in order; the others go on
// as before. Records may come from any thread.

#include <QLoggingCategory>
#include <QStringList>
#include <mutex>
#include <string_view>

namespace support {

class RecordedLog {
public:
    explicit RecordedLog(const char* category)
        : m_category(category)
    {
        m_outer = current;
        // Set before the handler is installed, so that record() finds this object from the first
        // message on.
        current = this;
        m_previous = qInstallMessageHandler(record);
    }
    ~RecordedLog()
    {
        qInstallMessageHandler(m_previous);
        current = m_outer;
    }
    RecordedLog(const RecordedLog&) = delete;
    RecordedLog& operator=(const RecordedLog&) = delete;

    QStringList infos, warnings, errors;
    // Every record in order, after its level: "info: …", "warning: …", "error: …".
    QStringList all;

    // A copy of `all`, for a test that reads while another thread may still record.
    QStringList records() const
    {
        std::lock_guard lock(m_mutex);
        return all;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        RecordedLog* log = current;
        if (!log || !context.category || std::string_view(context.category) != log->m_category) {
            if (log && log->m_previous)
                log->m_previous(type, context, message);
            return;
        }
        std::lock_guard lock(log->m_mutex);
        switch (type) {
        case QtInfoMsg:
            log->infos << message;
            log->all << "info: " + message;
            break;
        case QtWarningMsg:
            log->warnings << message;
            log->all << "warning: " + message;
            break;
        case QtCriticalMsg:
        case QtFatalMsg:
            log->errors << message;
            log->all << "error: " + message;
            break;
        case QtDebugMsg: break;
        }
    }

    inline static RecordedLog* current = nullptr;
    std::string_view m_category;
    RecordedLog* m_outer = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
};

}  // namespace support
