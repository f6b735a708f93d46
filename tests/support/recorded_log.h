/*
 * Swaps in a process-wide Qt message handler while an object lives and sorts one category's
 * messages into lists by level. The handler is a static function without a user pointer, so it
 * finds its object through `current`.
 */
#pragma once
// The records of one logging category while it lives, by level; the others go on as before.

#include <QLoggingCategory>
#include <QStringList>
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

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        RecordedLog* log = current;
        if (!log || !context.category || std::string_view(context.category) != log->m_category) {
            if (log && log->m_previous)
                log->m_previous(type, context, message);
            return;
        }
        switch (type) {
        case QtInfoMsg: log->infos << message; break;
        case QtWarningMsg: log->warnings << message; break;
        case QtCriticalMsg:
        case QtFatalMsg: log->errors << message; break;
        // Debug messages of the category are neither kept nor passed on.
        case QtDebugMsg: break;
        }
    }

    inline static RecordedLog* current = nullptr;
    // A view, not a copy: the constructor's text must outlive this object.
    std::string_view m_category;
    RecordedLog* m_outer = nullptr;
    QtMessageHandler m_previous = nullptr;
};

}  // namespace support
