#include "local_storage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <sqlite3.h>

#include "paths.h"

namespace pendra::shell {
namespace {

struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

struct Blob {
    sqlite3_blob* handle = nullptr;
    ~Blob() { sqlite3_blob_close(handle); }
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

// Every key's text is its own row with a checksum of its bytes: no two keys share stored bytes, so
// damage to one copy leaves the others readable, and a read tells damaged bytes from good ones.
// A key's row points at its text, so that moving a text to another key rewrites no bytes of it.
const char* const SCHEMA =
    "CREATE TABLE IF NOT EXISTS stored_texts (id INTEGER PRIMARY KEY, value BLOB NOT NULL, checksum BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS stored_keys (key TEXT PRIMARY KEY NOT NULL, text INTEGER NOT NULL UNIQUE);";

// SHA-256 over bytes given in parts, from OpenSSL: it uses the processor's hashing instructions
// where it has them, several times faster on a long history than Qt's.
class Sha256 {
public:
    Sha256()
        : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
        , m_ok(m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) == 1)
    {
    }
    void add(std::string_view bytes)
    {
        m_ok = m_ok && EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size()) == 1;
    }
    // The checksum; none when OpenSSL failed, which it does only without memory.
    std::optional<QByteArray> result()
    {
        QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
        unsigned int size = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_context.get(), reinterpret_cast<unsigned char*>(digest.data()), &size) != 1)
            return std::nullopt;
        digest.truncate(qsizetype(size));
        return digest;
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
    bool m_ok;
};

std::optional<QByteArray> checksumOf(std::string_view bytes)
{
    Sha256 sum;
    sum.add(bytes);
    return sum.result();
}

// The text read, when its checksum is the one written with it.
StorageRead verified(std::string text, const std::optional<QByteArray>& checksum, std::string_view written)
{
    if (!checksum)
        return {StorageRead::Status::Failed, {}, "the stored text could not be checked: out of memory"};
    if (*checksum != QByteArrayView(written.data(), qsizetype(written.size())))
        return {StorageRead::Status::Damaged, {}, "the stored text is not the one that was written"};
    return {StorageRead::Status::Ok, std::move(text), {}};
}

bool tableExists(sqlite3* db, const char* name)
{
    Statement st;
    return sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", -1, &st.handle,
                              nullptr) == SQLITE_OK &&
           sqlite3_bind_text(st.handle, 1, name, -1, SQLITE_STATIC) == SQLITE_OK &&
           sqlite3_step(st.handle) == SQLITE_ROW;
}

std::string_view columnBytes(sqlite3_stmt* st, int column)
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, column));
    return {bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(st, column))};
}

// A key's stored value, opened for reading from its blob straight into the reader's buffer, not
// through a copy of the column: a history is large, and every page of a copy is memory touched
// for the first time. Absent or Failed when it cannot be opened.
struct StoredValue {
    StoredValue(sqlite3* db, const std::string& key)
    {
        if (sqlite3_prepare_v2(db,
                               "SELECT stored_texts.id, stored_texts.checksum FROM stored_keys "
                               "JOIN stored_texts ON stored_texts.id = stored_keys.text WHERE stored_keys.key = ?1",
                               -1, &row.handle, nullptr) != SQLITE_OK ||
            sqlite3_bind_text(row.handle, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
            error = errorOf(db, sqlite3_errcode(db)).toStdString();
            return;
        }
        const int rc = sqlite3_step(row.handle);
        if (rc == SQLITE_DONE) {
            status = StorageRead::Status::Absent;
            return;
        }
        if (rc != SQLITE_ROW || sqlite3_blob_open(db, "main", "stored_texts", "value",
                                                  sqlite3_column_int64(row.handle, 0), 0, &blob.handle) != SQLITE_OK) {
            error = errorOf(db, sqlite3_errcode(db)).toStdString();
            return;
        }
        status = StorageRead::Status::Ok;
        checksum = columnBytes(row.handle, 1);
        size = sqlite3_blob_bytes(blob.handle);
    }
    StoredValue(const StoredValue&) = delete;
    StoredValue& operator=(const StoredValue&) = delete;

    StorageRead::Status status = StorageRead::Status::Failed;
    std::string error;
    Statement row;
    Blob blob;
    std::string_view checksum;  // the one written with the value
    int size = 0;
};

}  // namespace

SqliteStorage::SqliteStorage(QString path, std::chrono::milliseconds reopenInterval)
    : m_path(std::move(path))
    , m_reopenInterval(reopenInterval)
    , m_opening("opening local storage " + m_path)
    , m_writes("saving to local storage")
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

Result<std::optional<SqliteStorage::Damage>> SqliteStorage::open()
{
    m_lastOpenAttempt = std::chrono::steady_clock::now();
    // SQLite removes the companion files of a main file that is not a database when it opens it:
    // such a file is told apart first, so that they can be kept with it.
    if (!looksLikeDatabase(m_path))
        return std::optional(Damage{QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB))});
    sqlite3* db = nullptr;
    const auto fail = [&](int code, const QString& why) -> Result<std::optional<Damage>> {
        closeLeavingFilesAlone(db);
        if (isDamage(code))
            return std::optional(Damage{why});
        return Failure{why};
    };
    int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc, errorOf(db, rc));
    // The owner's only; SQLite gives its companion files the database's permissions.
    keepPrivate(m_path);
    sqlite3_extended_result_codes(db, 1);
    // SQLite opens a file it may not write read-only; reading from it would load a copy that this
    // run can never bring up to date.
    if (sqlite3_db_readonly(db, "main") == 1)
        return fail(SQLITE_READONLY, QStringLiteral("the file is read-only"));
    sqlite3_busy_timeout(db, 2000);
    // A small page cache: the history is read once at start and written whole, so pages kept from
    // the quick check and the load (up to SQLite's 2 MB) would never be read from memory again.
    rc = sqlite3_exec(db,
                      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY; "
                      "PRAGMA cache_size=-256;",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc, errorOf(db, rc));
    // A quick check catches a file that opens but whose pages are damaged.
    Statement check;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.handle, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(check.handle);
    if (rc != SQLITE_ROW)
        return fail(rc, errorOf(db, rc));
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.handle, 0));
    if (!verdict || std::strcmp(verdict, "ok") != 0)  // the connection closes once the check is finalized
        return fail(SQLITE_CORRUPT, QStringLiteral("quick check: %1").arg(QString::fromUtf8(verdict ? verdict : "")));
    sqlite3_reset(check.handle);  // its read ends before the set-up writes
    m_db = db;
    const Result<> ready = transaction([this] {
        return sqlite3_exec(m_db, SCHEMA, nullptr, nullptr, nullptr) == SQLITE_OK && takeOverEarlierLayouts();
    });
    if (!ready) {
        m_db = nullptr;
        return fail(sqlite3_extended_errcode(db), ready.why());
    }
    return std::optional<Damage>();
}

// Earlier versions kept each text in its key's row ("entries"), and later as chunks that texts
// shared ("keys", "texts", "pieces", "chunks"); their texts move into rows of their own.
bool SqliteStorage::takeOverEarlierLayouts()
{
    std::vector<std::pair<std::string, std::string>> texts;
    const auto collect = [&](const char* sql) {
        Statement rows;
        if (sqlite3_prepare_v2(m_db, sql, -1, &rows.handle, nullptr) != SQLITE_OK)
            return false;
        int step;
        while ((step = sqlite3_step(rows.handle)) == SQLITE_ROW) {
            const std::string key(columnBytes(rows.handle, 0));
            if (texts.empty() || texts.back().first != key)
                texts.emplace_back(key, std::string());
            texts.back().second += columnBytes(rows.handle, 1);
        }
        return step == SQLITE_DONE;
    };
    if (tableExists(m_db, "entries") &&
        !(collect("SELECT key, value FROM entries") &&
          sqlite3_exec(m_db, "DROP TABLE entries", nullptr, nullptr, nullptr) == SQLITE_OK))
        return false;
    if (tableExists(m_db, "pieces") &&
        !(collect("SELECT keys.key, chunks.value FROM keys JOIN pieces ON pieces.text = keys.text "
                  "JOIN chunks ON chunks.id = pieces.chunk ORDER BY keys.key, pieces.position") &&
          sqlite3_exec(m_db, "DROP TABLE keys; DROP TABLE pieces; DROP TABLE texts; DROP TABLE chunks;", nullptr,
                       nullptr, nullptr) == SQLITE_OK))
        return false;
    for (const auto& [key, text] : texts)
        if (!put(key, text))
            return false;
    return true;
}

void SqliteStorage::openOrMoveAside()
{
    m_versionAfterWrite.reset();
    Result<std::optional<Damage>> opened = open();
    if (opened && *opened) {
        // Kept whole, companion files included, for a later rescue; a new database takes its place.
        const QString aside = m_path + ".damaged-" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss");
        for (const char* suffix : FILE_SUFFIXES)
            if (QFileInfo::exists(m_path + suffix))
                QFile::rename(m_path + suffix, aside + suffix);
        qCWarning(lcShell).noquote()
            << QStringLiteral("local storage was damaged (%1) and has been moved to %2").arg((*opened)->why, aside);
        opened = open();
    }
    if (opened && !*opened) {
        m_opening.succeeded();
        return;
    }
    // Damage again means that the file could not be moved aside: this run has no database.
    m_unavailableCause = opened ? (*opened)->why : opened.why();
    m_opening.failed(m_unavailableCause);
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
    const StoredValue value(m_db, key);
    if (value.status != StorageRead::Status::Ok)
        return {value.status, {}, value.error};
    std::string text;
    text.reserve(std::size_t(value.size) + READ_PADDING);
    text.resize(std::size_t(value.size));
    if (sqlite3_blob_read(value.blob.handle, text.data(), value.size, 0) != SQLITE_OK)
        return {StorageRead::Status::Failed, {}, lastError().toStdString()};
    const std::optional<QByteArray> checksum = checksumOf(text);
    return verified(std::move(text), checksum, value.checksum);
}

StorageRead SqliteStorage::head(const std::string& key, std::size_t bytes)
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return {StorageRead::Status::Failed, {}, lastError().toStdString()};
    const StoredValue value(m_db, key);
    if (value.status != StorageRead::Status::Ok)
        return {value.status, {}, value.error};
    // The whole value is checked in parts, so that only the head is kept.
    constexpr int PART = 256 * 1024;
    std::string part(std::size_t(std::min(value.size, PART)), '\0');
    std::string head;
    Sha256 sum;
    for (int offset = 0; offset < value.size; offset += PART) {
        const int size = std::min(PART, value.size - offset);
        if (sqlite3_blob_read(value.blob.handle, part.data(), size, offset) != SQLITE_OK)
            return {StorageRead::Status::Failed, {}, lastError().toStdString()};
        const std::string_view read(part.data(), std::size_t(size));
        sum.add(read);
        if (head.size() < bytes)
            head += read.substr(0, bytes - head.size());
    }
    return verified(std::move(head), sum.result(), value.checksum);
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
    if (const Result<> changed = transaction(steps); !changed) {
        m_writes.failed(changed.why());
        return false;
    }
    m_writes.succeeded();
    return true;
}

Result<> SqliteStorage::transaction(const std::function<bool()>& steps)
{
    bool ok = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && steps();
    const QString error = ok ? QString() : lastError();
    ok = ok && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        const Failure failure{error.isEmpty() ? lastError() : error};
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return failure;
    }
    m_versionAfterWrite = dataVersion();
    return {};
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

// The text a key points at; 0 when it has none.
std::int64_t SqliteStorage::textOf(std::string_view key)
{
    Statement st;
    if (sqlite3_prepare_v2(m_db, "SELECT text FROM stored_keys WHERE key = ?1", -1, &st.handle, nullptr) != SQLITE_OK ||
        sqlite3_bind_text64(st.handle, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK ||
        sqlite3_step(st.handle) != SQLITE_ROW)
        return 0;
    return sqlite3_column_int64(st.handle, 0);
}

bool SqliteStorage::dropText(std::int64_t text)
{
    Statement st;
    return text == 0 ||
           (sqlite3_prepare_v2(m_db, "DELETE FROM stored_texts WHERE id = ?1", -1, &st.handle, nullptr) == SQLITE_OK &&
            sqlite3_bind_int64(st.handle, 1, text) == SQLITE_OK && sqlite3_step(st.handle) == SQLITE_DONE);
}

// A new text of the key's own; the one it had before goes.
bool SqliteStorage::put(std::string_view key, std::string_view value)
{
    const sqlite3_int64 before = textOf(key);
    const std::optional<QByteArray> checksum = checksumOf(value);
    if (!checksum)
        return false;
    Statement add;
    if (sqlite3_prepare_v2(m_db, "INSERT INTO stored_texts (value, checksum) VALUES (?1, ?2)", -1, &add.handle,
                           nullptr) != SQLITE_OK ||
        sqlite3_bind_blob64(add.handle, 1, value.data(), value.size(), SQLITE_STATIC) != SQLITE_OK ||
        sqlite3_bind_blob(add.handle, 2, checksum->constData(), int(checksum->size()), SQLITE_STATIC) != SQLITE_OK ||
        sqlite3_step(add.handle) != SQLITE_DONE)
        return false;
    const sqlite3_int64 text = sqlite3_last_insert_rowid(m_db);
    Statement point;
    return sqlite3_prepare_v2(m_db,
                              "INSERT INTO stored_keys (key, text) VALUES (?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET text = excluded.text",
                              -1, &point.handle, nullptr) == SQLITE_OK &&
           sqlite3_bind_text64(point.handle, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK &&
           sqlite3_bind_int64(point.handle, 2, text) == SQLITE_OK && sqlite3_step(point.handle) == SQLITE_DONE &&
           dropText(before);
}

bool SqliteStorage::write(const std::string& key, const std::string& value)
{
    return change([&] { return put(key, value); });
}

// The entry's text becomes the backup's own (no byte of it is written again); the old backup goes.
bool SqliteStorage::writeKeepingBackup(const std::string& key, const std::string& value, const std::string& backupKey)
{
    return change([&] {
        const sqlite3_int64 oldBackup = textOf(backupKey);
        return execute("DELETE FROM stored_keys WHERE key = ?1", {backupKey}) && dropText(oldBackup) &&
               execute("UPDATE stored_keys SET key = ?2 WHERE key = ?1", {key, backupKey}) && put(key, value);
    });
}

bool SqliteStorage::remove(const std::string& key)
{
    return change([&] {
        const sqlite3_int64 text = textOf(key);
        return execute("DELETE FROM stored_keys WHERE key = ?1", {key}) && dropText(text);
    });
}

}  // namespace pendra::shell
