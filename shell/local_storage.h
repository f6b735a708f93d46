#pragma once
// The key–value store of the tracker and the settings: one small SQLite database in the
// application data folder, safe to use from any thread. Every key's text is kept on its own with a
// checksum: a read of bytes that changed since they were written reports them damaged.
//
// Only a file that SQLite itself finds damaged (corrupt, or not a database) is moved aside, with
// its companion files, and a new one started. A file that cannot be opened for another reason
// (no permission, read-only, locked by another program, no space) stays as it is: reads fail,
// writes fail and try to open it again now and then.

#include <QString>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "failure_notice.h"
#include "persistence.h"
#include "result.h"

struct sqlite3;

namespace pendra::shell {

class SqliteStorage : public KeyValueStorage {
public:
    explicit SqliteStorage(QString path, std::chrono::milliseconds reopenInterval = std::chrono::seconds(30));
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

    StorageRead read(const std::string& key) override;
    StorageRead head(const std::string& key, std::size_t bytes) override;
    bool write(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;
    bool writeKeepingBackup(const std::string& key, const std::string& value, const std::string& backupKey) override;
    bool changedElsewhere() override;

    bool isOpen();

private:
    // What an attempt to open found wrong with the file itself, rather than with reaching it.
    struct Damage {
        QString why;
    };
    // Opens the database. A failure leaves it closed; a value is the damage found instead of
    // opening it, none when it is open.
    Result<std::optional<Damage>> open();
    void openOrMoveAside();
    bool reopenIfDue();
    bool execute(const char* sql, std::initializer_list<std::string_view> texts);
    bool change(const std::function<bool()>& steps);
    Result<> transaction(const std::function<bool()>& steps);
    bool put(std::string_view key, std::string_view value);
    std::int64_t textOf(std::string_view key);
    bool dropText(std::int64_t text);
    bool takeOverEarlierLayouts();
    QString lastError() const;
    std::optional<std::int64_t> dataVersion();

    const QString m_path;
    const std::chrono::milliseconds m_reopenInterval;
    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::optional<std::int64_t> m_versionAfterWrite;  // SQLite's count of other connections' commits
    QString m_unavailableCause;
    std::chrono::steady_clock::time_point m_lastOpenAttempt;
    FailureNotice m_opening;  // tried again on writes: a lock or a permission may go away
    FailureNotice m_writes;
};

}  // namespace pendra::shell
