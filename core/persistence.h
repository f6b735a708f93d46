#pragma once
// Saving the tracker state to three places (primary entry, rotating backup entry, state file)
// and loading it from the first usable one.

#include <optional>
#include <string>

#include "state.h"

namespace pendra {

inline constexpr const char* STATE_KEY = "pendra.state.v1";
inline constexpr const char* BACKUP_KEY = "pendra.state.v1.bak";

struct StorageRead {
    enum class Status { Ok, Absent, Failed };
    Status status = Status::Absent;
    std::string text;
};

// A key–value storage; every operation may fail.
class KeyValueStorage {
public:
    virtual ~KeyValueStorage() = default;
    virtual StorageRead read(const std::string& key) = 0;
    virtual bool write(const std::string& key, const std::string& value) = 0;
    virtual bool remove(const std::string& key) = 0;
};

// The state file as the tracker sees it: reading gives its text, or nothing when it is missing or
// cannot be read; a write is handed over and not awaited.
class StateFile {
public:
    virtual ~StateFile() = default;
    virtual std::optional<std::string> read() = 0;
    virtual void write(const std::string& json) = 0;
};

enum class RecoverySource { File, Backup };

struct LoadResult {
    std::optional<TrackerState> state;
    std::optional<RecoverySource> recovered;
    bool corrupted = false;
    bool operator==(const LoadResult&) const = default;
};

struct RecoveryNotice {
    std::string title;
    std::string message;
};

LoadResult loadState(KeyValueStorage& storage, StateFile* file);
void saveState(const TrackerState& state, KeyValueStorage& storage, StateFile* file);
// The text of the recovery dialog, when the load needed a fallback or found the primary entry damaged.
std::optional<RecoveryNotice> recoveryNotice(const LoadResult& result);

}  // namespace pendra
