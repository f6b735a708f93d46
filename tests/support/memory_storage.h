#pragma once
// An in-memory key–value storage and state file whose reads and writes can be made to fail,
// for the rules that must survive a failing storage.

#include <map>
#include <optional>
#include <string>

#include "persistence.h"

namespace support {

class MemoryStorage : public pendra::KeyValueStorage {
public:
    std::map<std::string, std::string> entries;
    bool failReads = false;
    bool failWrites = false;
    int writes = 0;

    pendra::StorageRead read(const std::string& key) override
    {
        if (failReads)
            return {pendra::StorageRead::Status::Failed, {}};
        const auto it = entries.find(key);
        if (it == entries.end())
            return {pendra::StorageRead::Status::Absent, {}};
        return {pendra::StorageRead::Status::Ok, it->second};
    }
    bool write(const std::string& key, const std::string& value) override
    {
        if (failWrites)
            return false;
        ++writes;
        entries[key] = value;
        return true;
    }
    bool remove(const std::string& key) override
    {
        if (failWrites)
            return false;
        return entries.erase(key) > 0;
    }
};

class MemoryStateFile : public pendra::StateFile {
public:
    std::optional<std::string> text;
    std::optional<std::string> read() override { return text; }
    void write(const std::string& json) override { text = json; }
};

}  // namespace support
