#include "local_storage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace pendra::shell {
namespace {

struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

}  // namespace

SqliteStorage::SqliteStorage(QString path, std::function<void(QString)> onNotice) : m_path(std::move(path))
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (open())
        return;
    // The file is not a database we can use: keep it for inspection and start anew.
    const QString aside = m_path + ".damaged-" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss");
    QFile::rename(m_path, aside);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(m_path + suffix);
    if (onNotice)
        onNotice(QStringLiteral("local storage was damaged and has been moved to %1").arg(aside));
    open();
}

SqliteStorage::~SqliteStorage()
{
    sqlite3_close(m_db);
}

bool SqliteStorage::open()
{
    sqlite3_close(m_db);
    m_db = nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";
    bool ok = sqlite3_exec(db, setup, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
        // A quick check catches a file that opens but whose pages are damaged.
        sqlite3_stmt* check = nullptr;
        ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
             sqlite3_step(check) == SQLITE_ROW &&
             std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
    }
    if (!ok) {
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    return true;
}

StorageRead SqliteStorage::read(const std::string& key)
{
    if (!m_db)
        return {StorageRead::Status::Failed, {}};
    Statement st;
    if (sqlite3_prepare_v2(m_db, "SELECT value FROM entries WHERE key = ?1", -1, &st.handle, nullptr) != SQLITE_OK ||
        sqlite3_bind_text(st.handle, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        return {StorageRead::Status::Failed, {}};
    const int rc = sqlite3_step(st.handle);
    if (rc == SQLITE_DONE)
        return {StorageRead::Status::Absent, {}};
    if (rc != SQLITE_ROW)
        return {StorageRead::Status::Failed, {}};
    const auto* text = static_cast<const char*>(sqlite3_column_blob(st.handle, 0));
    const int size = sqlite3_column_bytes(st.handle, 0);
    return {StorageRead::Status::Ok, std::string(text ? text : "", static_cast<std::size_t>(size))};
}

bool SqliteStorage::execute(const char* sql, const std::string& key, const std::string* value)
{
    if (!m_db)
        return false;
    Statement st;
    if (sqlite3_prepare_v2(m_db, sql, -1, &st.handle, nullptr) != SQLITE_OK ||
        sqlite3_bind_text(st.handle, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        return false;
    if (value && sqlite3_bind_text(st.handle, 2, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT) !=
                     SQLITE_OK)
        return false;
    return sqlite3_step(st.handle) == SQLITE_DONE;
}

bool SqliteStorage::write(const std::string& key, const std::string& value)
{
    return execute("INSERT INTO entries (key, value) VALUES (?1, ?2) "
                   "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                   key, &value);
}

bool SqliteStorage::remove(const std::string& key)
{
    return execute("DELETE FROM entries WHERE key = ?1", key, nullptr);
}

}  // namespace pendra::shell
