#pragma once
// The key–value store of the tracker and the settings: one small SQLite database in the
// application data folder. A damaged database file is moved aside and a new one started.

#include <QString>
#include <functional>

#include "persistence.h"

struct sqlite3;

namespace pendra::shell {

class SqliteStorage : public KeyValueStorage {
public:
    // Opens or creates the database; `onNotice` hears about a damaged file that was moved aside.
    explicit SqliteStorage(QString path, std::function<void(QString)> onNotice = {});
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

    StorageRead read(const std::string& key) override;
    bool write(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;

    bool isOpen() const { return m_db != nullptr; }

private:
    bool open();
    bool execute(const char* sql, const std::string& key, const std::string* value);

    QString m_path;
    sqlite3* m_db = nullptr;
};

}  // namespace pendra::shell
