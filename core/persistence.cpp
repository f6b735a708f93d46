#include "persistence.h"

#include <functional>

#include "json_text.h"

namespace pendra {
namespace {

// A stored copy: usable (a state), empty (JSON null: "no state"), absent, damaged (text that does
// not parse, or a value that is not a state) or unreadable (it exists but reading it failed).
struct Copy {
    enum class Kind { Usable, Empty, Absent, Damaged, Unreadable };
    Kind kind = Kind::Absent;
    std::optional<TrackerState> state;
};

Copy parseCopy(const std::string& text)
{
    // Reading only: the plain JSON type parses faster than the order-keeping one.
    const auto value = parseJsonText<nlohmann::json>(text);
    if (value.is_discarded())
        return {Copy::Kind::Damaged, std::nullopt};
    if (value.is_null())
        return {Copy::Kind::Empty, std::nullopt};
    auto state = stateFromJson(value);
    return state ? Copy{Copy::Kind::Usable, std::move(state)} : Copy{Copy::Kind::Damaged, std::nullopt};
}

Copy copyOf(const StorageRead& read)
{
    switch (read.status) {
    case StorageRead::Status::Failed:
        return {Copy::Kind::Unreadable, std::nullopt};
    case StorageRead::Status::Absent:
        return {};
    case StorageRead::Status::Ok:
        break;
    }
    return parseCopy(read.text);
}

}  // namespace

TextFingerprint TextFingerprint::of(std::string_view text)
{
    return {text.size(), std::hash<std::string_view>{}(text)};
}

LoadResult loadState(KeyValueStorage& storage, StateFile* file)
{
    LoadResult result;
    StorageRead fileRead;
    // The file is read first only when a save reached it but not the storage.
    const bool fileFirst = file && file->newerThanStorage();
    if (fileFirst) {
        fileRead = file->read();
        if (Copy copy = copyOf(fileRead); copy.kind == Copy::Kind::Usable) {
            result.state = std::move(copy.state);
            result.recovered = RecoverySource::File;
            return result;
        }
    }

    const StorageRead primaryRead = storage.read(STATE_KEY);
    Copy primary = copyOf(primaryRead);
    if (primary.kind == Copy::Kind::Usable || primary.kind == Copy::Kind::Empty) {
        if (primary.kind == Copy::Kind::Usable)
            result.usablePrimary = TextFingerprint::of(primaryRead.text);
        result.state = std::move(primary.state);
        result.fileUnreadable = fileRead.status == StorageRead::Status::Failed;
        return result;
    }
    result.corrupted = primary.kind == Copy::Kind::Damaged || primary.kind == Copy::Kind::Unreadable;
    result.primaryUnreadable = primary.kind == Copy::Kind::Unreadable;

    if (file) {
        if (!fileFirst)
            fileRead = file->read();
        result.fileUnreadable = fileRead.status == StorageRead::Status::Failed;
        // An empty file counts as missing.
        if (Copy copy = copyOf(fileRead); copy.kind == Copy::Kind::Usable) {
            result.state = std::move(copy.state);
            result.recovered = RecoverySource::File;
            return result;
        }
    }
    if (Copy backup = copyOf(storage.read(BACKUP_KEY)); backup.kind == Copy::Kind::Usable) {
        result.state = std::move(backup.state);
        result.recovered = RecoverySource::Backup;
    }
    return result;
}

std::optional<RecoveryNotice> recoveryNotice(const LoadResult& result)
{
    const std::string title = "Pendra — obnova dat";
    if (result.recovered) {
        const std::string source =
            *result.recovered == RecoverySource::File ? "souboru state.json" : "záložní kopie";
        return RecoveryNotice{title, "Uložená data se nepodařilo načíst z hlavního úložiště, ale Pendra je obnovil ze "
                                     "zálohy (" +
                                         source +
                                         ").\n\nZkontroluj prosím, že seznam požadavků a naběhané časy sedí."};
    }
    if (result.corrupted)
        return RecoveryNotice{title, "Uložená data byla poškozena a nepodařilo se je obnovit ze žádné zálohy.\n\nPendra "
                                     "začíná s prázdným seznamem. Rozdělaný čas z minulé relace už bohužel není k "
                                     "dispozici."};
    return std::nullopt;
}

RecoveryNotice unsavedAtQuitNotice()
{
    return {"Pendra — uložení dat",
            "Při ukončení se nepodařilo uložit data: nešlo zapsat do úložiště ani do souboru state.json.\n\n"
            "Čas naběhaný od posledního úspěšného uložení se může ztratit. Podrobnosti jsou v Pendra.log."};
}

// The storage is withheld when its primary entry could not be read and this run did not start from
// the file (which is never older than the storage): saving would rotate the unread entries away.
// The file is written beside itself when it could not be read, and also when the storage is
// withheld: a state.json newer than the storage would hide the storage's unread copy at the next start.
StateSaver::StateSaver(KeyValueStorage& storage, StateFile* file, const LoadResult& loaded)
    : m_storage(storage),
      m_file(file),
      m_storageWithheld(loaded.primaryUnreadable && loaded.recovered != RecoverySource::File),
      m_fileBeside(loaded.fileUnreadable || m_storageWithheld),
      m_goodPrimary(loaded.usablePrimary)
{
}

SaveOutcome StateSaver::save(const TrackerState& state)
{
    return saveText(serializeState(state));
}

SaveOutcome StateSaver::saveText(const std::string& text)
{
    SaveOutcome outcome;
    outcome.storageSaved = saveToStorage(text);
    outcome.fileSaved = saveToFile(text);
    if (m_file && !m_fileBeside && outcome.saved()) {
        const bool fileIsNewer = !outcome.storageSaved;
        if (m_file->newerThanStorage() != fileIsNewer)
            m_file->setNewerThanStorage(fileIsNewer);
    }
    return outcome;
}

bool StateSaver::saveToStorage(const std::string& text)
{
    if (m_storageWithheld)
        return false;
    const TextFingerprint fingerprint = TextFingerprint::of(text);
    const bool known = m_goodPrimary && !m_storage.changedElsewhere();
    if (known && m_goodPrimary == fingerprint)
        return true;  // already there: the backup keeps the state before it
    // The backup keeps the last different state that can be loaded again; a damaged primary entry
    // is overwritten without being copied over a good backup.
    bool primaryLoadable = known;
    if (!known) {
        const StorageRead current = m_storage.read(STATE_KEY);
        if (current.status == StorageRead::Status::Ok && current.text == text) {
            m_goodPrimary = fingerprint;
            return true;
        }
        primaryLoadable = current.status == StorageRead::Status::Ok && parseCopy(current.text).kind == Copy::Kind::Usable;
    }
    const bool written = primaryLoadable ? m_storage.writeKeepingBackup(STATE_KEY, text, BACKUP_KEY)
                                         : m_storage.write(STATE_KEY, text);
    if (!written)
        return false;
    m_goodPrimary = fingerprint;
    return true;
}

bool StateSaver::saveToFile(const std::string& text)
{
    if (!m_file)
        return false;
    return m_fileBeside ? m_file->writeBeside(text) : m_file->write(text);
}

}  // namespace pendra
