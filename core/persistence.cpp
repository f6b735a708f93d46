#include "persistence.h"

namespace pendra {
namespace {

// A stored copy: usable (a state), empty (JSON null: "no state"), or unusable (unreadable storage,
// text that does not parse, or a value that is not a state).
struct Copy {
    enum class Kind { Usable, Empty, Absent, Unusable };
    Kind kind = Kind::Absent;
    std::optional<TrackerState> state;
};

Copy parseCopy(const std::string& text)
{
    // Reading only: the plain JSON type parses faster than the order-keeping one.
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded())
        return {Copy::Kind::Unusable, std::nullopt};
    if (value.is_null())
        return {Copy::Kind::Empty, std::nullopt};
    auto state = stateFromJson(value);
    return state ? Copy{Copy::Kind::Usable, std::move(state)} : Copy{Copy::Kind::Unusable, std::nullopt};
}

Copy readCopy(KeyValueStorage& storage, const std::string& key)
{
    const StorageRead read = storage.read(key);
    switch (read.status) {
    case StorageRead::Status::Failed:
        return {Copy::Kind::Unusable, std::nullopt};
    case StorageRead::Status::Absent:
        return {};
    case StorageRead::Status::Ok:
        break;
    }
    return parseCopy(read.text);
}

}  // namespace

LoadResult loadState(KeyValueStorage& storage, StateFile* file)
{
    Copy primary = readCopy(storage, STATE_KEY);
    if (primary.kind == Copy::Kind::Usable || primary.kind == Copy::Kind::Empty)
        return {std::move(primary.state), std::nullopt, false};
    const bool corrupted = primary.kind == Copy::Kind::Unusable;

    if (file) {
        if (const auto text = file->read(); text && !text->empty()) {
            Copy copy = parseCopy(*text);
            if (copy.kind == Copy::Kind::Usable)
                return {std::move(copy.state), RecoverySource::File, corrupted};
        }
    }
    Copy backup = readCopy(storage, BACKUP_KEY);
    if (backup.kind == Copy::Kind::Usable)
        return {std::move(backup.state), RecoverySource::Backup, corrupted};
    return {std::nullopt, std::nullopt, corrupted};
}

void saveState(const TrackerState& state, KeyValueStorage& storage, StateFile* file)
{
    const std::string text = serializeState(state);
    // The backup keeps the last different state that can be loaded again; a damaged primary
    // entry is overwritten without being copied over a good backup.
    const StorageRead current = storage.read(STATE_KEY);
    if (current.status == StorageRead::Status::Ok && current.text != text &&
        parseCopy(current.text).kind == Copy::Kind::Usable)
        storage.write(BACKUP_KEY, current.text);
    storage.write(STATE_KEY, text);
    if (file)
        file->write(text);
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

}  // namespace pendra
