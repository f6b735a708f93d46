#pragma once
// Saving the tracker state to three places (primary entry, rotating backup entry, state file)
// and loading it from the first usable one.
//
// A copy that exists but cannot be read (as opposed to one that is missing or damaged) is never
// replaced by what this run saves, unless this run started from a copy at least as new: it may
// hold the user's only good data, and reading may work again once its cause is fixed.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state.h"

namespace pendra {

inline constexpr const char* STATE_KEY = "pendra.state.v1";
inline constexpr const char* BACKUP_KEY = "pendra.state.v1.bak";

struct StorageRead {
    enum class Status { Ok, Absent, Failed };
    Status status = Status::Absent;
    std::string text;
    std::string error;  // why reading failed
};

// A key–value storage; every operation may fail.
class KeyValueStorage {
public:
    virtual ~KeyValueStorage() = default;
    virtual StorageRead read(const std::string& key) = 0;
    virtual bool write(const std::string& key, const std::string& value) = 0;
    virtual bool remove(const std::string& key) = 0;
    // Moves the entry now under `key` to `backupKey` and writes `value` under `key`: both or,
    // on failure, neither.
    virtual bool writeKeepingBackup(const std::string& key, const std::string& value, const std::string& backupKey) = 0;
    // Whether anything but this object may have written since its last write (true when unknown).
    virtual bool changedElsewhere() = 0;
};

// The state file as the tracker sees it.
class StateFile {
public:
    virtual ~StateFile() = default;
    // Absent when there is no file, Failed when it exists but cannot be read.
    virtual StorageRead read() = 0;
    // Replaces the file; false when that failed.
    virtual bool write(const std::string& json) = 0;
    // Keeps the text in a file of its own beside a state file that could not be read.
    virtual bool writeBeside(const std::string& json) = 0;
    // Whether the file holds a newer state than the local storage: the last save reached the
    // file but not the storage, so the next start must not take the storage's older copy.
    virtual bool newerThanStorage() = 0;
    virtual void setNewerThanStorage(bool newer) = 0;
};

enum class RecoverySource { File, Backup };

// Tells a text again without keeping it: its size and hash.
struct TextFingerprint {
    std::size_t size = 0;
    std::size_t hash = 0;
    static TextFingerprint of(std::string_view text);
    bool operator==(const TextFingerprint&) const = default;
};

struct LoadResult {
    std::optional<TrackerState> state;
    std::optional<RecoverySource> recovered;
    bool corrupted = false;
    // Copies that exist but could not be read (not: missing, not: damaged).
    bool primaryUnreadable = false;
    bool fileUnreadable = false;
    // The primary entry's text, when it held a loadable state.
    std::optional<TextFingerprint> usablePrimary;
    bool operator==(const LoadResult&) const = default;
};

struct RecoveryNotice {
    std::string title;
    std::string message;
};

LoadResult loadState(KeyValueStorage& storage, StateFile* file);
// The text of the recovery dialog, when the load needed a fallback or found the primary entry damaged.
std::optional<RecoveryNotice> recoveryNotice(const LoadResult& result);
// The warning when the save at quit reached no copy.
RecoveryNotice unsavedAtQuitNotice();

struct SaveOutcome {
    bool storageSaved = false;  // false also when the storage is withheld from this run
    bool fileSaved = false;
    bool saved() const { return storageSaved || fileSaved; }
    bool operator==(const SaveOutcome&) const = default;
};

// Writes the state to the storage's two keys and to the state file. It remembers what it last
// wrote to the primary entry (and whether the entry found at start was loadable), so the rotation
// into the backup needs neither a read nor a parse of the stored text; it reads and parses only
// when it does not know what the entry holds.
class StateSaver {
public:
    // `loaded` says which copies this run must not replace (see the top of this file).
    StateSaver(KeyValueStorage& storage, StateFile* file, const LoadResult& loaded);

    SaveOutcome save(const TrackerState& state);
    SaveOutcome saveText(const std::string& text);

private:
    bool saveToStorage(const std::string& text);
    bool saveToFile(const std::string& text);

    KeyValueStorage& m_storage;
    StateFile* m_file;
    bool m_storageWithheld;
    bool m_fileBeside;
    std::optional<TextFingerprint> m_goodPrimary;  // what the primary entry holds, known to be loadable
};

}  // namespace pendra
