#include "local_storage.h"

#include "paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>
#include <sqlite3.h>

namespace pendra::shell {
namespace {

struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite's own words, and the system's where a system call failed.
QString errorOf(sqlite3* db, int code)
{
    QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    if (const int system = db ? sqlite3_system_errno(db) : 0; system != 0)
        text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(system)));
    return text;
}

// The database and its companion files, as SQLite names them.
const char* const FILE_SUFFIXES[] = {"", "-wal", "-shm", "-journal"};

// An empty or missing file, or one that starts with SQLite's header.
bool looksLikeDatabase(const QString& path)
{
    QFile file(path);
    if (!file.exists() || file.size() == 0 || !file.open(QIODevice::ReadOnly))
        return true;  // a file that cannot be read is for SQLite to judge
    return file.read(16) == QByteArray("SQLite format 3", 16);
}

// Closes a connection that failed to open without the checkpoint and the removal of the
// write-ahead log that a close would otherwise do, so the files stay as they were.
void closeLeavingFilesAlone(sqlite3* db)
{
    if (db) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        int persist = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    }
    sqlite3_close_v2(db);
}

// A text is kept as a list of chunks, and a chunk is kept once however many texts hold it: a long
// state that changes in one place every save writes only the chunk that changed, and the backup
// takes over the primary entry's text by reference.
const char* const SCHEMA =
    "CREATE TABLE IF NOT EXISTS chunks (id INTEGER PRIMARY KEY, hash BLOB NOT NULL, value BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS chunks_hash ON chunks (hash);"
    "CREATE TABLE IF NOT EXISTS texts (id INTEGER PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS pieces (text INTEGER NOT NULL, position INTEGER NOT NULL, chunk INTEGER NOT NULL,"
    " PRIMARY KEY (text, position)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS pieces_chunk ON pieces (chunk);"
    "CREATE TABLE IF NOT EXISTS keys (key TEXT PRIMARY KEY NOT NULL, text INTEGER NOT NULL);";

// What no key holds any more; freed pages are reused by the next chunks written.
const char* const SWEEP = "DELETE FROM texts WHERE id NOT IN (SELECT text FROM keys);"
                          "DELETE FROM pieces WHERE text NOT IN (SELECT id FROM texts);"
                          "DELETE FROM chunks WHERE id NOT IN (SELECT chunk FROM pieces);";

// A second 64-bit hash, independent of the standard library's: eight bytes at a time, multiplied
// and folded. Both hashes must stay the same from one run to the next, or no chunk is found again.
std::uint64_t foldHash(std::string_view bytes)
{
    constexpr std::uint64_t MULTIPLIER = 0x9e3779b97f4a7c15ull;
    std::uint64_t h = 0x243f6a8885a308d3ull ^ bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * MULTIPLIER;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    if (i < bytes.size())
        std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    h = (h ^ tail) * MULTIPLIER;
    return h ^ (h >> 32);
}

// Tells chunks apart: two independent 64-bit hashes and, in the lookup, the length.
std::array<std::uint64_t, 2> chunkHash(std::string_view chunk)
{
    return {std::hash<std::string_view>{}(chunk), foldHash(chunk)};
}

}  // namespace

// A chunk ends after "}," (where two objects of a list meet, as the entries of a long state do) when
// the start of the object before it says so, about once in CHUNK_EVERY objects; it is at least
// CHUNK_MIN bytes long and at most CHUNK_MAX, so a text without such places is cut by length.
std::vector<std::string_view> textChunks(std::string_view text)
{
    constexpr std::size_t CHUNK_MIN = 2048;
    constexpr std::size_t CHUNK_MAX = 65536;
    constexpr std::size_t CHUNK_EVERY = 32;
    constexpr std::size_t SAMPLE = 24;  // enough of an object's start to tell it from its neighbours
    std::vector<std::string_view> chunks;
    std::size_t start = 0;  // of the chunk being cut
    std::size_t item = 0;   // of the object that the next "}," ends
    std::size_t mark = text.find("},");
    while (start < text.size()) {
        const std::size_t limit = std::min(text.size(), start + CHUNK_MAX);
        std::size_t end = limit;
        while (mark != std::string_view::npos && mark + 2 <= limit) {
            const std::size_t next = mark + 2;
            const std::string_view sample = text.substr(item, std::min(SAMPLE, next - item));
            const bool cut = next - start >= CHUNK_MIN && std::hash<std::string_view>{}(sample) % CHUNK_EVERY == 0;
            item = next;
            mark = text.find("},", next);
            if (cut) {
                end = next;
                break;
            }
        }
        chunks.push_back(text.substr(start, end - start));
        start = end;
        item = std::max(item, start);
    }
    return chunks;
}

SqliteStorage::SqliteStorage(QString path, Notify notify, std::chrono::milliseconds reopenInterval)
    : m_path(std::move(path)),
      m_notify(std::move(notify)),
      m_reopenInterval(reopenInterval),
      m_opening("opening local storage " + m_path, m_notify),
      m_writes("saving to local storage", m_notify)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    openOrMoveAside();
}

SqliteStorage::~SqliteStorage()
{
    sqlite3_close_v2(m_db);
}

bool SqliteStorage::isOpen()
{
    std::lock_guard lock(m_mutex);
    return m_db != nullptr;
}

SqliteStorage::Opened SqliteStorage::open(QString& cause)
{
    m_lastOpenAttempt = std::chrono::steady_clock::now();
    // SQLite removes the companion files of a main file that is not a database when it opens it:
    // such a file is told apart first, so that they can be kept with it.
    if (!looksLikeDatabase(m_path)) {
        cause = QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB));
        return Opened::Damaged;
    }
    sqlite3* db = nullptr;
    auto fail = [&](int code) {
        cause = errorOf(db, code);
        closeLeavingFilesAlone(db);
        return isDamage(code) ? Opened::Damaged : Opened::Unavailable;
    };
    int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    // The owner's only; SQLite gives its companion files the database's permissions.
    keepPrivate(m_path);
    sqlite3_extended_result_codes(db, 1);
    // SQLite opens a file it may not write read-only; reading from it would load a copy that this
    // run can never bring up to date.
    if (sqlite3_db_readonly(db, "main") == 1) {
        cause = QStringLiteral("the file is read-only");
        closeLeavingFilesAlone(db);
        return Opened::Unavailable;
    }
    sqlite3_busy_timeout(db, 2000);
    rc = sqlite3_exec(db,
                      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY;",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    // A quick check catches a file that opens but whose pages are damaged.
    Statement check;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.handle, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(check.handle);
    if (rc != SQLITE_ROW)
        return fail(rc);
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.handle, 0));
    if (!verdict || std::strcmp(verdict, "ok") != 0) {
        cause = QStringLiteral("quick check: %1").arg(QString::fromUtf8(verdict ? verdict : ""));
        closeLeavingFilesAlone(db);  // closes once the check's statement is finalized
        return Opened::Damaged;
    }
    sqlite3_reset(check.handle);  // its read ends before the set-up writes
    m_db = db;
    const bool ready = transaction(
        [this] { return sqlite3_exec(m_db, SCHEMA, nullptr, nullptr, nullptr) == SQLITE_OK && takeOverEntries(); }, cause);
    if (!ready) {
        m_db = nullptr;
        const int code = sqlite3_extended_errcode(db);
        closeLeavingFilesAlone(db);
        return isDamage(code) ? Opened::Damaged : Opened::Unavailable;
    }
    return Opened::Yes;
}

// Earlier versions kept each text in its key's row; their rows move into the two tables.
bool SqliteStorage::takeOverEntries()
{
    Statement found;
    if (sqlite3_prepare_v2(m_db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'entries'", -1,
                           &found.handle, nullptr) != SQLITE_OK)
        return false;
    const int rc = sqlite3_step(found.handle);
    if (rc == SQLITE_DONE)
        return true;
    if (rc != SQLITE_ROW)
        return false;
    sqlite3_reset(found.handle);  // the table cannot be dropped while a statement reads
    Statement rows;
    if (sqlite3_prepare_v2(m_db, "SELECT key, value FROM entries", -1, &rows.handle, nullptr) != SQLITE_OK)
        return false;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows.handle)) == SQLITE_ROW) {
        const auto column = [&](int i) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(rows.handle, i));
            return std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(rows.handle, i)));
        };
        if (!put(column(0), column(1)))
            return false;
    }
    sqlite3_reset(rows.handle);
    return step == SQLITE_DONE && sqlite3_exec(m_db, "DROP TABLE entries", nullptr, nullptr, nullptr) == SQLITE_OK &&
           sweep();
}

void SqliteStorage::openOrMoveAside()
{
    m_versionAfterWrite.reset();
    QString cause;
    Opened opened = open(cause);
    if (opened == Opened::Damaged) {
        // Kept whole, companion files included, for a later rescue; a new database takes its place.
        const QString aside = m_path + ".damaged-" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss");
        for (const char* suffix : FILE_SUFFIXES)
            if (QFileInfo::exists(m_path + suffix))
                QFile::rename(m_path + suffix, aside + suffix);
        if (m_notify)
            m_notify(LogLevel::Warn,
                     QStringLiteral("local storage was damaged (%1) and has been moved to %2").arg(cause, aside));
        opened = open(cause);
    }
    if (opened == Opened::Unavailable) {
        m_unavailableCause = cause;
        m_opening.failed(cause);
    } else {
        m_opening.succeeded();
    }
}

// A storage that could not be opened is tried again on a write, at most once per interval.
bool SqliteStorage::reopenIfDue()
{
    if (m_db)
        return true;
    if (std::chrono::steady_clock::now() - m_lastOpenAttempt < m_reopenInterval)
        return false;
    openOrMoveAside();
    return m_db != nullptr;
}

QString SqliteStorage::lastError() const
{
    return m_db ? errorOf(m_db, sqlite3_errcode(m_db)) : QStringLiteral("not open: %1").arg(m_unavailableCause);
}

StorageRead SqliteStorage::read(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return {StorageRead::Status::Failed, {}, lastError().toStdString()};
    // One statement reads one snapshot: another connection's write cannot land half-way.
    Statement st;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT pieces.position, chunks.value FROM keys LEFT JOIN pieces ON pieces.text = keys.text "
                           "LEFT JOIN chunks ON chunks.id = pieces.chunk WHERE keys.key = ?1 ORDER BY pieces.position",
                           -1, &st.handle, nullptr) != SQLITE_OK ||
        sqlite3_bind_text(st.handle, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        return {StorageRead::Status::Failed, {}, lastError().toStdString()};
    int rc = sqlite3_step(st.handle);
    if (rc == SQLITE_DONE)
        return {};
    StorageRead result{StorageRead::Status::Ok, {}, {}};
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st.handle)) {
        if (sqlite3_column_type(st.handle, 0) == SQLITE_NULL)
            continue;  // an empty text has no pieces
        if (sqlite3_column_type(st.handle, 1) == SQLITE_NULL)
            return {StorageRead::Status::Failed, {}, "a part of the stored text is missing"};
        const auto* chunk = static_cast<const char*>(sqlite3_column_blob(st.handle, 1));
        result.text.append(chunk ? chunk : "", static_cast<std::size_t>(sqlite3_column_bytes(st.handle, 1)));
    }
    if (rc != SQLITE_DONE)
        return {StorageRead::Status::Failed, {}, lastError().toStdString()};
    return result;
}

// Runs one statement with the texts bound to ?1, ?2, …; they are not copied, as they outlive it.
bool SqliteStorage::execute(const char* sql, std::initializer_list<std::string_view> texts)
{
    Statement st;
    if (sqlite3_prepare_v2(m_db, sql, -1, &st.handle, nullptr) != SQLITE_OK)
        return false;
    int index = 0;
    for (const std::string_view text : texts)
        if (sqlite3_bind_text64(st.handle, ++index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
            return false;
    return sqlite3_step(st.handle) == SQLITE_DONE;
}

// Runs the steps in one transaction; a failure anywhere leaves the database as it was.
bool SqliteStorage::change(const std::function<bool()>& steps)
{
    std::lock_guard lock(m_mutex);
    if (!reopenIfDue()) {
        m_writes.failed(lastError());
        return false;
    }
    QString cause;
    if (!transaction(steps, cause)) {
        m_writes.failed(cause);
        return false;
    }
    m_writes.succeeded();
    return true;
}

bool SqliteStorage::transaction(const std::function<bool()>& steps, QString& cause)
{
    bool ok = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && steps();
    const QString error = ok ? QString() : lastError();
    ok = ok && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        cause = error.isEmpty() ? lastError() : error;
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    m_versionAfterWrite = dataVersion();
    return true;
}

// Changes only when another connection commits.
std::optional<std::int64_t> SqliteStorage::dataVersion()
{
    Statement st;
    if (sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &st.handle, nullptr) != SQLITE_OK ||
        sqlite3_step(st.handle) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(st.handle, 0);
}

bool SqliteStorage::changedElsewhere()
{
    std::lock_guard lock(m_mutex);
    if (!m_db || !m_versionAfterWrite)
        return true;
    return dataVersion() != m_versionAfterWrite;
}

bool SqliteStorage::sweep()
{
    return sqlite3_exec(m_db, SWEEP, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A new text made of the chunks already kept and the ones written now, and the key pointed at it.
bool SqliteStorage::put(std::string_view key, std::string_view value)
{
    if (!execute("INSERT INTO texts DEFAULT VALUES", {}))
        return false;
    const sqlite3_int64 text = sqlite3_last_insert_rowid(m_db);
    Statement find;
    Statement addChunk;
    Statement addPiece;
    if (sqlite3_prepare_v2(m_db, "SELECT id FROM chunks WHERE hash = ?1 AND length(value) = ?2", -1, &find.handle,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, "INSERT INTO chunks (hash, value) VALUES (?1, ?2)", -1, &addChunk.handle, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(m_db, "INSERT INTO pieces (text, position, chunk) VALUES (?1, ?2, ?3)", -1,
                           &addPiece.handle, nullptr) != SQLITE_OK)
        return false;
    sqlite3_int64 position = 0;
    for (const std::string_view chunk : textChunks(value)) {
        const auto hash = chunkHash(chunk);
        sqlite3_reset(find.handle);
        sqlite3_bind_blob(find.handle, 1, hash.data(), sizeof hash, SQLITE_STATIC);
        sqlite3_bind_int64(find.handle, 2, sqlite3_int64(chunk.size()));
        sqlite3_int64 id = 0;
        int rc = sqlite3_step(find.handle);
        if (rc == SQLITE_ROW) {
            id = sqlite3_column_int64(find.handle, 0);
        } else if (rc == SQLITE_DONE) {
            sqlite3_reset(addChunk.handle);
            sqlite3_bind_blob(addChunk.handle, 1, hash.data(), sizeof hash, SQLITE_STATIC);
            sqlite3_bind_blob64(addChunk.handle, 2, chunk.data(), chunk.size(), SQLITE_STATIC);
            if (sqlite3_step(addChunk.handle) != SQLITE_DONE)
                return false;
            id = sqlite3_last_insert_rowid(m_db);
        } else {
            return false;
        }
        sqlite3_reset(addPiece.handle);
        sqlite3_bind_int64(addPiece.handle, 1, text);
        sqlite3_bind_int64(addPiece.handle, 2, position++);
        sqlite3_bind_int64(addPiece.handle, 3, id);
        if (sqlite3_step(addPiece.handle) != SQLITE_DONE)
            return false;
    }
    Statement point;
    return sqlite3_prepare_v2(m_db, "INSERT INTO keys (key, text) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET text = excluded.text",
                              -1, &point.handle, nullptr) == SQLITE_OK &&
           sqlite3_bind_text64(point.handle, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK &&
           sqlite3_bind_int64(point.handle, 2, text) == SQLITE_OK && sqlite3_step(point.handle) == SQLITE_DONE;
}

bool SqliteStorage::write(const std::string& key, const std::string& value)
{
    return change([&] { return put(key, value) && sweep(); });
}

// The backup key takes over the entry's text, which is neither read nor written again; what only
// the old backup held is freed first, so the new chunks reuse its pages.
bool SqliteStorage::writeKeepingBackup(const std::string& key, const std::string& value, const std::string& backupKey)
{
    return change([&] {
        return execute("INSERT INTO keys (key, text) SELECT ?2, text FROM keys WHERE key = ?1 "
                       "ON CONFLICT(key) DO UPDATE SET text = excluded.text",
                       {key, backupKey}) &&
               sweep() && put(key, value) && sweep();
    });
}

bool SqliteStorage::remove(const std::string& key)
{
    return change([&] { return execute("DELETE FROM keys WHERE key = ?1", {key}) && sweep(); });
}

}  // namespace pendra::shell
