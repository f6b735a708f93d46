#pragma once
// Saving the tracker state and loading it from the newest usable copy.
//
// The state is kept in two parts, each in three places (a primary entry in the storage, a backup
// entry holding the primary's previous content, and a file): the live part (requests, pause,
// idle, away: everything but the history), which changes every second while time runs, and the
// history of finished requests, which changes rarely and may be long. A save writes the history
// only when it changed, so a save costs what changed. The live part names the history it goes with
// by the history's tag, and is never saved to a place before that history is there.
//
// Every saved text carries a generation: one more than any the run found when it started, and one
// more at each save. Copies are ordered by it, never by the clock: a clock set forward or back
// does not decide which copy wins (the time of a save is kept, and decides only between copies of
// earlier versions, which carry no generation).
//
// A copy that exists but cannot be read (as opposed to one that is missing or damaged) is never
// replaced by what this run saves, unless this run started from a copy at least as new: it may
// hold the user's only good data, and reading may work again once its cause is fixed. Such a run
// saves beside the files instead. Its copies hold work that the unread copies do not: a later
// start that can read them again takes that work in (requests it does not have, finished requests,
// idle, away and pause time) and says so; the live part names the copies beside the files that
// it holds, and those go once it is saved where it belongs.
//
// A save never destroys a copy that holds something no other copy holds: a backup is replaced only
// by the primary entry it is the previous state of, and a damaged copy is written anew at the next
// save.
//
// Earlier versions kept the whole state, history included, in each place; such a copy is read as
// it is, and the first save splits it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state.h"
#include "time_helpers.h"

namespace pendra {

inline constexpr const char* STATE_KEY = "pendra.state.v1";
inline constexpr const char* BACKUP_KEY = "pendra.state.v1.bak";
inline constexpr const char* HISTORY_KEY = "pendra.history.v1";
inline constexpr const char* HISTORY_BACKUP_KEY = "pendra.history.v1.bak";

struct StorageRead {
    // Damaged: the text is there, but its bytes are not those that were written.
    enum class Status { Ok, Absent, Failed, Damaged };
    Status status = Status::Absent;
    std::string text;
    std::string error;  // why reading failed
};

// The bytes a storage leaves free behind a text it read, so that a parser can read the text where
// it is instead of a padded copy.
inline constexpr std::size_t READ_PADDING = 64;

// Those bytes as a read's text, with that room behind them.
inline std::string paddedText(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() + READ_PADDING);
    text.assign(bytes);
    return text;
}

// A key–value storage; every operation may fail. Every key's value is its own: no two keys share
// stored bytes, so damage to one leaves the others readable.
class KeyValueStorage {
public:
    virtual ~KeyValueStorage() = default;
    virtual StorageRead read(const std::string& key) = 0;
    // The value's first `bytes`, with the status of the whole: Damaged when any of it is not what
    // was written.
    virtual StorageRead head(const std::string& key, std::size_t bytes) = 0;
    virtual bool write(const std::string& key, const std::string& value) = 0;
    virtual bool remove(const std::string& key) = 0;
    // Moves the entry now under `key` to `backupKey` and writes `value` under `key`: both or,
    // on failure, neither.
    virtual bool writeKeepingBackup(const std::string& key, const std::string& value, const std::string& backupKey) = 0;
    // Whether anything but this object may have written since its last write (true when unknown).
    virtual bool changedElsewhere() = 0;
};

// A copy that a run kept beside its file because it could not use the file.
struct SideCopy {
    std::string name;
    StorageRead read;
};

// A file of the state (state.json for the live part, history.json for the history).
class StateFile {
public:
    virtual ~StateFile() = default;
    // Absent when there is no file, Failed when it exists but cannot be read.
    virtual StorageRead read() = 0;
    // The file's first bytes (at most that many), as read() would give them.
    virtual StorageRead head(std::size_t bytes) = 0;
    // Replaces the file; false when that failed.
    virtual bool write(const std::string& text) = 0;
    // Keeps the text in a file of its own beside a file that must not be replaced.
    virtual bool writeBeside(const std::string& text) = 0;
    // The copies that earlier runs kept beside the file.
    virtual std::vector<SideCopy> sideCopies() = 0;
    // Removes those named, once a state that supersedes them is saved where it belongs.
    virtual void removeSideCopies(const std::vector<std::string>& names) = 0;
};

// Where the state is kept.
struct StatePlaces {
    KeyValueStorage& storage;
    StateFile* liveFile = nullptr;
    StateFile* historyFile = nullptr;
};

enum class RecoverySource { File, Backup };

// Tells a text again without keeping it: its size and fixed hash.
struct TextFingerprint {
    std::size_t size = 0;
    std::uint64_t hash = 0;
    static TextFingerprint of(std::string_view text);
    bool operator==(const TextFingerprint&) const = default;
};

struct LoadResult {
    std::optional<TrackerState> state;
    // Where the state (or its history) came from when not from the primary entries.
    std::optional<RecoverySource> recovered;
    std::string recoveredFile;  // the file's name, when from a file
    bool corrupted = false;     // the primary entry is damaged or could not be read
    // The state names a history that no copy holds: it starts with an older one, or with none.
    bool historyOlder = false;
    bool historyLost = false;
    // Copies that exist but could not be read (not: missing, not: damaged).
    bool primaryUnreadable = false;
    bool fileUnreadable = false;
    bool historyFileUnreadable = false;
    // Backups whose text is damaged: the next save writes them anew.
    bool backupDamaged = false;
    bool historyBackupDamaged = false;
    // The live content (without the time of its save) that the primary entry and state.json hold,
    // when loadable: a save of the same content does not write it again.
    std::optional<TextFingerprint> primaryContent;
    std::optional<TextFingerprint> fileContent;
    // The highest generation of any copy read: this run's saves count on from there.
    std::uint64_t generation = 0;
    // Copies kept beside state.json that the state holds (the one it was loaded from, and those
    // whose work it took in), and those of them whose work this load took in (for the notice).
    std::vector<std::string> absorbedSideCopies;
    std::vector<std::string> mergedSideCopies;
    // Copies kept beside history.json that go once the state is saved where it belongs.
    std::vector<std::string> supersededHistorySideCopies;
    // The tag of the history that the storage's and the file's primary copies hold, when loadable
    // and the state's; a save writes the history where it is not yet.
    std::string storageHistoryTag;
    std::string fileHistoryTag;
    // The tag of the history the storage's backup holds, when loadable.
    std::string historyBackupTag;
    bool operator==(const LoadResult&) const = default;
};

struct RecoveryNotice {
    std::string title;
    std::string message;
};

LoadResult loadState(const StatePlaces& places);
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

// The saved forms of the two parts. The live part is the state's text with an empty history and
// members more at its end: the history's tag, the time of the save, the generation and, when there
// are any, the copies beside the files that it holds. The history part is an object of its tag,
// the time, the generation and the list.
std::string liveText(const TrackerState& state, EpochMs savedAt, std::uint64_t generation = 0,
                     const std::vector<std::string>& absorbed = {});
std::string historyText(const History& history, EpochMs savedAt, std::uint64_t generation = 0);

// Writes the state's parts to the storage's keys and to the files: the history first and only when
// it changed, then the live part when it changed. It remembers what it wrote (and what the load
// found), so it needs neither a read nor a parse of the stored texts to rotate them into the
// backups; it reads and parses only when it does not know what an entry holds.
class StateSaver {
public:
    // `loaded` says which copies this run must not replace (see the top of this file).
    StateSaver(const StatePlaces& places, const LoadResult& loaded, std::function<EpochMs()> clock = nowMs);

    SaveOutcome save(const TrackerState& state);
    // Whether the last save wrote the history (it had changed, or was not yet where it belongs).
    bool wroteHistory() const { return m_wroteHistory; }

private:
    bool saveHistoryToStorage(const std::string& text);
    bool saveHistoryToFile(const std::string& text);
    bool saveLiveToStorage(const std::string& text);
    bool saveLiveToFile(const std::string& text);
    // Writes the backups that were found damaged, once the primary entry holds the state.
    void repairBackups(const TrackerState& state, const std::string& liveText, EpochMs now, std::uint64_t generation);

    StatePlaces m_places;
    std::function<EpochMs()> m_clock;
    bool m_storageWithheld;
    bool m_fileBeside;
    bool m_historyFileBeside;
    std::optional<bool> m_primaryUsable;              // the primary entry holds a loadable live part; none: unknown
    std::string m_storageHistoryTag;                  // the history the storage's primary entry holds
    std::string m_fileHistoryTag;                     // … and history.json
    std::string m_besideHistoryTag;                   // … and this run's file beside it
    bool m_historyBackupUsable;                       // the storage's history backup holds a history
    std::optional<History> m_previousHistory;         // the history the primary live entry names, when loaded
    bool m_backupDamaged;                             // the live backup is to be written anew
    bool m_historyBackupDamaged;                      // … and the history's
    std::optional<TextFingerprint> m_storageContent;  // the live content the primary entry holds
    std::optional<TextFingerprint> m_fileContent;     // … and state.json
    std::uint64_t m_generation;                       // of the last text this run wrote
    std::vector<std::string> m_absorbedSideCopies;
    std::vector<std::string> m_supersededHistorySideCopies;
    bool m_sideCopiesRemoved = false;
    bool m_wroteHistory = false;
};

}  // namespace pendra
