#pragma once
// An in-memory key–value storage and state file whose reads and writes can be made to fail,
// for the rules that must survive a failing storage. Safe to share with the store's writer
// thread: set them up before that thread runs, and read them through the locked accessors while
// it does.

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "persistence.h"

namespace support {

class MemoryStorage : public pendra::KeyValueStorage {
public:
    std::map<std::string, std::string> entries;
    std::set<std::string> damaged;  // keys whose bytes are not those written
    bool failReads = false;
    bool failWrites = false;
    std::size_t refuseLonger = std::string::npos;  // a nearly full disk: longer texts are refused
    bool writtenElsewhere = false;                 // set by a test that changes `entries` behind the storage's back
    int writes = 0;
    std::mutex mutex;

    std::optional<std::string> entry(const std::string& key)
    {
        std::lock_guard lock(mutex);
        const auto it = entries.find(key);
        return it == entries.end() ? std::nullopt : std::optional(it->second);
    }
    int writeCount()
    {
        std::lock_guard lock(mutex);
        return writes;
    }

    pendra::StorageRead read(const std::string& key) override
    {
        std::lock_guard lock(mutex);
        if (failReads)
            return {pendra::StorageRead::Status::Failed, {}, "unreadable"};
        const auto it = entries.find(key);
        if (it == entries.end())
            return {pendra::StorageRead::Status::Absent, {}, {}};
        if (damaged.contains(key))
            return {pendra::StorageRead::Status::Damaged, {}, "damaged"};
        return {pendra::StorageRead::Status::Ok, it->second, {}};
    }
    pendra::StorageRead head(const std::string& key, std::size_t bytes) override
    {
        pendra::StorageRead whole = read(key);
        whole.text.resize(std::min(whole.text.size(), bytes));
        return whole;
    }
    bool write(const std::string& key, const std::string& value) override
    {
        std::lock_guard lock(mutex);
        if (failWrites || value.size() > refuseLonger)
            return false;
        ++writes;
        writtenElsewhere = false;
        entries[key] = value;
        damaged.erase(key);
        return true;
    }
    bool remove(const std::string& key) override
    {
        std::lock_guard lock(mutex);
        if (failWrites)
            return false;
        return entries.erase(key) > 0;
    }
    bool changedElsewhere() override
    {
        std::lock_guard lock(mutex);
        return writtenElsewhere;
    }
    bool writeKeepingBackup(const std::string& key, const std::string& value, const std::string& backupKey) override
    {
        std::lock_guard lock(mutex);
        if (failWrites || value.size() > refuseLonger)
            return false;
        ++writes;
        writtenElsewhere = false;
        damaged.erase(backupKey);
        if (const auto current = entries.find(key); current != entries.end()) {
            entries[backupKey] = current->second;
            if (damaged.erase(key))
                damaged.insert(backupKey);
        }
        entries[key] = value;
        return true;
    }
};

class MemoryStateFile : public pendra::StateFile {
public:
    std::optional<std::string> text;  // none: no file
    bool unreadable = false;          // the file exists but cannot be read
    bool failWrites = false;
    std::size_t refuseLonger = std::string::npos;            // a nearly full disk: longer texts are refused
    std::vector<std::string> beside;                         // texts this run kept beside the file
    std::vector<std::pair<std::string, std::string>> sides;  // copies earlier runs kept beside it, newest first
    std::mutex mutex;

    std::optional<std::string> current()
    {
        std::lock_guard lock(mutex);
        return text;
    }

    pendra::StorageRead read() override
    {
        std::lock_guard lock(mutex);
        if (unreadable)
            return {pendra::StorageRead::Status::Failed, {}, "Permission denied"};
        if (!text)
            return {};
        return {pendra::StorageRead::Status::Ok, *text, {}};
    }
    pendra::StorageRead head(std::size_t bytes) override
    {
        pendra::StorageRead whole = read();
        whole.text.resize(std::min(bytes, whole.text.size()));
        return whole;
    }
    bool write(const std::string& json) override
    {
        std::lock_guard lock(mutex);
        if (failWrites || json.size() > refuseLonger)
            return false;
        text = json;
        unreadable = false;
        return true;
    }
    bool writeBeside(const std::string& json) override
    {
        std::lock_guard lock(mutex);
        if (failWrites || json.size() > refuseLonger)
            return false;
        beside.push_back(json);
        return true;
    }
    std::vector<pendra::SideCopy> sideCopies() override
    {
        std::lock_guard lock(mutex);
        std::vector<pendra::SideCopy> copies;
        for (const auto& [name, content] : sides)
            copies.push_back({name, {pendra::StorageRead::Status::Ok, content, {}}});
        return copies;
    }
    void removeSideCopies(const std::vector<std::string>& names) override
    {
        std::lock_guard lock(mutex);
        std::erase_if(
            sides, [&](const auto& side) { return std::find(names.begin(), names.end(), side.first) != names.end(); });
    }
};

}  // namespace support
