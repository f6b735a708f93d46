#include "persistence.h"

#include <algorithm>
#include <charconv>

#include "fixed_hash.h"
#include "json_text.h"
#include "simd_json.h"

namespace pendra {
namespace {

constexpr std::string_view SAVED_AT = R"(,"savedAt":)";
constexpr std::string_view LIVE_TAG = R"(,"historyTag":")";
constexpr std::string_view HISTORY_HEAD = R"({"tag":")";

// Where a copy was read from, in the order copies of the same age are preferred.
enum class Where { Primary, File, Side, Backup };

struct Candidate {
    Where where;
    std::string name;  // of a file
    StorageRead read;
    EpochMs savedAt = 0;
};

// A live part's content: its text without the time of its save.
TextFingerprint contentOf(std::string_view text)
{
    const std::size_t at = text.rfind(SAVED_AT);
    return TextFingerprint::of(at == std::string_view::npos ? text : text.substr(0, at));
}

// The time a copy was saved, found at its end without parsing it; 0 for copies of earlier
// versions, which carried none. (Inside JSON strings a quote is escaped, so the member's name
// cannot be mistaken for text.)
EpochMs savedAtOf(std::string_view text)
{
    const std::size_t at = text.rfind(SAVED_AT);
    if (at == std::string_view::npos)
        return 0;
    EpochMs value = 0;
    const char* first = text.data() + at + SAVED_AT.size();
    std::from_chars(first, text.data() + text.size(), value);
    return value;
}

// The tag at a history part's start, or that a live part names at its end; empty when none.
std::string historyTagOf(std::string_view text, bool historyPart)
{
    constexpr std::size_t TAG_SIZE = 32;
    const std::size_t at =
        historyPart ? (text.starts_with(HISTORY_HEAD) ? 0 : std::string_view::npos) : text.rfind(LIVE_TAG);
    const std::size_t start = at + (historyPart ? HISTORY_HEAD.size() : LIVE_TAG.size());
    if (at == std::string_view::npos || start + TAG_SIZE > text.size())
        return {};
    return std::string(text.substr(start, TAG_SIZE));
}

// A copy of the live part, parsed: usable (a state), empty (JSON null: "no state"), absent,
// damaged (text that does not parse, or a value that is not a state) or unreadable (it exists but
// reading it failed). A copy of an earlier version holds its history; a later one names it.
struct LiveCopy {
    enum class Kind { Usable, Empty, Absent, Damaged, Unreadable };
    Kind kind = Kind::Absent;
    std::optional<TrackerState> state;
    std::optional<std::string> historyTag;  // none: the history is in the copy
};

LiveCopy parseLive(const StorageRead& read)
{
    switch (read.status) {
    case StorageRead::Status::Failed: return {LiveCopy::Kind::Unreadable};
    case StorageRead::Status::Damaged: return {LiveCopy::Kind::Damaged};
    case StorageRead::Status::Absent: return {};
    case StorageRead::Status::Ok: break;
    }
    if (read.text.empty())
        return {};  // an empty file counts as missing
    const SimdDocument document(read.text);
    const std::optional<SimdValue>& value = document.root();
    if (!value)
        return {LiveCopy::Kind::Damaged};
    if (value->is_null())
        return {LiveCopy::Kind::Empty};
    auto state = stateFromFastJson(*value);
    if (!state)
        return {LiveCopy::Kind::Damaged};
    const auto tag = value->member("historyTag");
    if (!tag)
        return {LiveCopy::Kind::Usable, std::move(state), std::nullopt};
    if (!tag->is_string())
        return {LiveCopy::Kind::Damaged};
    return {LiveCopy::Kind::Usable, std::move(state), tag->get<std::string>()};
}

std::optional<History> parseHistory(const StorageRead& read)
{
    if (read.status != StorageRead::Status::Ok || read.text.empty())
        return std::nullopt;
    const SimdDocument document(read.text);
    const auto list = document.root() ? document.root()->member("history") : std::nullopt;
    return list ? historyFromFastJson(*list) : std::nullopt;
}

// The newest first; of the same age, the primary entry, then the file, then the side copies.
std::vector<Candidate> newestFirst(std::vector<Candidate> list)
{
    for (Candidate& c : list)
        c.savedAt = c.read.status == StorageRead::Status::Ok ? savedAtOf(c.read.text) : 0;
    std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) {
        return a.savedAt != b.savedAt ? a.savedAt > b.savedAt : a.where < b.where;
    });
    return list;
}

std::vector<Candidate> sideCopiesOf(StateFile* file)
{
    std::vector<Candidate> list;
    if (file)
        for (SideCopy& side : file->sideCopies())
            list.push_back({Where::Side, std::move(side.name), std::move(side.read)});
    return list;
}

// Where the state came from, when not from the primary entry; the live part's source, when both
// parts had to be recovered.
void noteSource(LoadResult& result, const Candidate& source, const char* fileName)
{
    if (source.where == Where::Primary || result.recovered)
        return;
    result.recovered = source.where == Where::Backup ? RecoverySource::Backup : RecoverySource::File;
    result.recoveredFile = source.where == Where::Backup ? std::string()
                           : source.where == Where::File ? fileName
                                                         : source.name;
}

// The history that goes with a live part naming `tag` (or, with none named, the newest there is):
// the copy with that tag, the primary entry and the file first; failing that, the newest usable
// copy of any tag, which counts as recovered.
void loadHistory(const StatePlaces& places, const std::optional<std::string>& tag, LoadResult& result)
{
    const auto tagOf = [](const StorageRead& read) {
        return read.status == StorageRead::Status::Ok ? historyTagOf(read.text, true) : std::string();
    };
    constexpr std::size_t HEAD = 128;  // enough for a history part's tag
    Candidate primary{Where::Primary, {}, places.storage.read(HISTORY_KEY)};
    const std::string primaryTag = tagOf(primary.read);
    // Where the history taken is already kept, as far as the tags tell (history.json's own is
    // read at its head: most starts need no more of it), and which copies kept beside
    // history.json it supersedes (those of its content, or older).
    const StorageRead fileHead = places.historyFile ? places.historyFile->head(HEAD) : StorageRead{};
    result.historyFileUnreadable = fileHead.status == StorageRead::Status::Failed;
    const std::string fileTag = tagOf(fileHead);
    const std::vector<Candidate> sides = newestFirst(sideCopiesOf(places.historyFile));
    const auto take = [&](const Candidate& c) {
        std::optional<History> history = parseHistory(c.read);
        if (!history)
            return false;
        const std::string taken = tagOf(c.read);
        result.state->history = taken.empty() ? std::move(*history) : history->withTag(taken);
        const EpochMs savedAt = c.read.status == StorageRead::Status::Ok ? savedAtOf(c.read.text) : 0;
        result.storageHistoryTag = primaryTag == taken ? taken : std::string();
        result.fileHistoryTag = fileTag == taken ? taken : std::string();
        for (const Candidate& side : sides)
            if (tagOf(side.read) == taken || side.savedAt <= savedAt)
                result.supersededHistorySideCopies.push_back(side.name);
        return true;
    };

    if (tag && primaryTag == *tag && take(primary))
        return;
    std::vector<Candidate> copies = {std::move(primary)};
    if (places.historyFile)
        copies.push_back({Where::File, {}, places.historyFile->read()});
    if (tag && copies.size() > 1 && tagOf(copies[1].read) == *tag && take(copies[1])) {
        noteSource(result, copies[1], "history.json");
        return;
    }
    copies.push_back({Where::Backup, {}, places.storage.read(HISTORY_BACKUP_KEY)});
    copies.insert(copies.end(), sides.begin(), sides.end());
    const std::vector<Candidate> all = newestFirst(std::move(copies));
    if (tag)
        for (const Candidate& c : all)
            if (tagOf(c.read) == *tag && take(c)) {
                noteSource(result, c, "history.json");
                return;
            }
    for (const Candidate& c : all)
        if (take(c)) {
            // A state of an earlier version read after a later one ran names no history: the
            // newest one kept is simply its own.
            result.historyOlder = tag.has_value();
            return;
        }
    result.historyLost = tag && *tag != History().tag();
}

}  // namespace

TextFingerprint TextFingerprint::of(std::string_view text)
{
    return {text.size(), fixedHash(text)};
}

std::string liveText(const TrackerState& state, EpochMs savedAt)
{
    TrackerState live = state;
    live.history = History();
    std::string text = serializeState(live);
    text.pop_back();
    text += LIVE_TAG;
    text += state.history.tag();
    text += '"';
    text += SAVED_AT;
    text += std::to_string(savedAt);
    text += '}';
    return text;
}

std::string historyText(const History& history, EpochMs savedAt)
{
    std::string text(HISTORY_HEAD);
    text += history.tag();
    text += R"(","savedAt":)";
    text += std::to_string(savedAt);
    text += R"(,"history":)";
    text += serializeHistory(history);
    text += '}';
    return text;
}

LoadResult loadState(const StatePlaces& places)
{
    LoadResult result;
    std::vector<Candidate> copies = {{Where::Primary, {}, places.storage.read(STATE_KEY)}};
    if (places.liveFile)
        copies.push_back({Where::File, {}, places.liveFile->read()});
    const StorageRead::Status primary = copies[0].read.status;
    result.primaryUnreadable = primary == StorageRead::Status::Failed;
    result.fileUnreadable = copies.size() > 1 && copies[1].read.status == StorageRead::Status::Failed;
    copies = newestFirst(std::move(copies));
    // Copies kept beside state.json come from runs that could read neither the storage nor the
    // file: they are taken only while neither can be used.
    std::vector<Candidate> sides = newestFirst(sideCopiesOf(places.liveFile));

    std::optional<LiveCopy> chosen;
    const Candidate* source = nullptr;
    bool primaryDamaged = primary == StorageRead::Status::Damaged;
    const auto tryCopy = [&](const Candidate& c) {
        LiveCopy copy = parseLive(c.read);
        if (c.where == Where::Primary)
            primaryDamaged = primaryDamaged || copy.kind == LiveCopy::Kind::Damaged;
        const bool primaryEmpty = c.where == Where::Primary && copy.kind == LiveCopy::Kind::Empty;
        if (copy.kind != LiveCopy::Kind::Usable && !primaryEmpty)
            return false;
        chosen = std::move(copy);
        source = &c;
        return true;
    };
    for (const std::vector<Candidate>* list : {&copies, &sides})
        for (const Candidate& c : *list)
            if (!chosen && tryCopy(c))
                break;
    // The backup entry is older than a primary entry that could be read; it is needed only when
    // nothing newer is usable.
    const Candidate backup{Where::Backup, {}, places.storage.read(BACKUP_KEY)};
    if (!chosen)
        tryCopy(backup);
    result.corrupted = primaryDamaged || result.primaryUnreadable;
    // Copies kept beside that the chosen one descends from, or is newer than, are superseded by
    // it; newer ones of a run that started without it are kept (nothing is lost).
    for (const Candidate& c : sides)
        if (source && (source == &c || c.savedAt <= source->savedAt))
            result.supersededSideCopies.push_back(c.name);
    if (!chosen || chosen->kind == LiveCopy::Kind::Empty)
        return result;

    noteSource(result, *source, "state.json");
    // What the primary entry and the file hold, when it is this state: the first save need not
    // write it again (and the backup keeps the state before it).
    for (const Candidate& c : copies)
        if (c.where == Where::Primary || c.where == Where::File)
            if (c.read.status == StorageRead::Status::Ok && contentOf(c.read.text) == contentOf(source->read.text))
                (c.where == Where::Primary ? result.primaryContent : result.fileContent) = contentOf(c.read.text);
    result.state = std::move(chosen->state);
    // A state of an earlier version holds its history; one without any takes the newest kept apart
    // (a later version ran before it).
    if (chosen->historyTag || result.state->history.empty())
        loadHistory(places, chosen->historyTag, result);
    return result;
}

std::optional<RecoveryNotice> recoveryNotice(const LoadResult& result)
{
    const std::string title = "Pendra — obnova dat";
    if (result.recovered) {
        const std::string source =
            *result.recovered == RecoverySource::File ? "souboru " + result.recoveredFile : "záložní kopie";
        return RecoveryNotice{title,
                              "Uložená data se nepodařilo načíst z hlavního úložiště, ale Pendra je obnovil ze "
                              "zálohy (" +
                                  source + ").\n\nZkontroluj prosím, že seznam požadavků a naběhané časy sedí."};
    }
    if (result.corrupted)
        return RecoveryNotice{title,
                              "Uložená data byla poškozena a nepodařilo se je obnovit ze žádné zálohy.\n\nPendra "
                              "začíná s prázdným seznamem. Rozdělaný čas z minulé relace už bohužel není k "
                              "dispozici."};
    if (result.historyOlder)
        return RecoveryNotice{title,
                              "Poslední podobu archivu hotových požadavků se nepodařilo načíst; Pendra použil "
                              "starší uloženou.\n\nZkontroluj prosím, že archiv požadavků sedí."};
    if (result.historyLost)
        return RecoveryNotice{title,
                              "Archiv hotových požadavků se nepodařilo načíst ani obnovit ze zálohy.\n\nAktivní "
                              "a pozastavené požadavky s naběhaným časem jsou v pořádku; archiv začíná znovu."};
    return std::nullopt;
}

RecoveryNotice unsavedAtQuitNotice()
{
    return {"Pendra — uložení dat",
            "Při ukončení se nepodařilo uložit data: nešlo zapsat do úložiště ani do souboru state.json.\n\n"
            "Čas naběhaný od posledního úspěšného uložení se může ztratit. Podrobnosti jsou v Pendra.log."};
}

// The storage is withheld when its primary entry could not be read and this run did not start from
// state.json (never older than the storage): saving would rotate the unread entries away. A file is written beside
// itself when it could not be read, and also when the storage is withheld: a file newer than the storage would hide the
// storage's unread copy at the next start.
StateSaver::StateSaver(const StatePlaces& places, const LoadResult& loaded, std::function<EpochMs()> clock)
    : m_places(places)
    , m_clock(std::move(clock))
    , m_storageWithheld(loaded.primaryUnreadable &&
                        !(loaded.recovered == RecoverySource::File && loaded.recoveredFile == "state.json"))
    , m_fileBeside(loaded.fileUnreadable || m_storageWithheld)
    , m_historyFileBeside(loaded.historyFileUnreadable || m_storageWithheld)
    , m_primaryUsable(loaded.primaryContent ? std::optional(true) : std::nullopt)
    , m_storageHistoryTag(loaded.storageHistoryTag)
    , m_fileHistoryTag(loaded.fileHistoryTag)
    , m_storageContent(loaded.primaryContent)
    , m_fileContent(loaded.fileContent)
    , m_supersededSideCopies(loaded.supersededSideCopies)
    , m_supersededHistorySideCopies(loaded.supersededHistorySideCopies)
{
}

SaveOutcome StateSaver::save(const TrackerState& state)
{
    const EpochMs now = m_clock();
    const std::string text = liveText(state, now);
    const TextFingerprint content = contentOf(text);

    // A live part is never saved before the history it names.
    const std::string& tag = state.history.tag();
    const bool toStorage = !m_storageWithheld && m_storageHistoryTag != tag;
    const bool toFile =
        m_places.historyFile && (m_historyFileBeside ? m_besideHistoryTag != tag : m_fileHistoryTag != tag);
    if (toStorage && saveHistoryToStorage(state.history, now))
        m_storageHistoryTag = tag;
    if (toFile && saveHistoryToFile(state.history, now))
        (m_historyFileBeside ? m_besideHistoryTag : m_fileHistoryTag) = tag;
    m_wroteHistory = toStorage || toFile;

    // A content already kept is not written again, so the backup keeps the last different state.
    SaveOutcome outcome;
    const bool storageHas = m_storageContent == content && !m_places.storage.changedElsewhere();
    outcome.storageSaved = !m_storageWithheld && (storageHas || saveLiveToStorage(text));
    if (outcome.storageSaved)
        m_storageContent = content;
    outcome.fileSaved = m_places.liveFile && ((!m_fileBeside && m_fileContent == content) || saveLiveToFile(text));
    if (outcome.fileSaved && !m_fileBeside)
        m_fileContent = content;

    // Saved where it belongs, the state supersedes whatever earlier runs kept beside the files.
    const bool everywhere = outcome.storageSaved && m_storageHistoryTag == tag &&
                            (!m_places.liveFile || (outcome.fileSaved && !m_fileBeside)) &&
                            (!m_places.historyFile || m_fileHistoryTag == tag);
    if (everywhere && !m_sideCopiesRemoved) {
        if (m_places.liveFile && !m_supersededSideCopies.empty())
            m_places.liveFile->removeSideCopies(m_supersededSideCopies);
        if (m_places.historyFile && !m_supersededHistorySideCopies.empty())
            m_places.historyFile->removeSideCopies(m_supersededHistorySideCopies);
        m_sideCopiesRemoved = true;
    }
    return outcome;
}

// The backup entry keeps the previous history, when the primary entry holds one that loads.
// Otherwise (a first save, or a primary entry that was damaged) it gets a copy of its own of this
// one: a history may not change for months, and it is to have its three copies all the same.
bool StateSaver::saveHistoryToStorage(const History& history, EpochMs now)
{
    const std::string text = historyText(history, now);
    if (!m_storageHistoryTag.empty())
        return m_places.storage.writeKeepingBackup(HISTORY_KEY, text, HISTORY_BACKUP_KEY);
    return m_places.storage.write(HISTORY_KEY, text) && m_places.storage.write(HISTORY_BACKUP_KEY, text);
}

bool StateSaver::saveHistoryToFile(const History& history, EpochMs now)
{
    const std::string text = historyText(history, now);
    return m_historyFileBeside ? m_places.historyFile->writeBeside(text) : m_places.historyFile->write(text);
}

bool StateSaver::saveLiveToStorage(const std::string& text)
{
    if (m_storageWithheld)
        return false;
    // The backup keeps the last different state that can be loaded again; a damaged primary entry
    // is overwritten without being copied over a good backup.
    if (!m_primaryUsable || m_places.storage.changedElsewhere())
        m_primaryUsable = parseLive(m_places.storage.read(STATE_KEY)).kind == LiveCopy::Kind::Usable;
    const bool written = *m_primaryUsable ? m_places.storage.writeKeepingBackup(STATE_KEY, text, BACKUP_KEY)
                                          : m_places.storage.write(STATE_KEY, text);
    if (written)
        m_primaryUsable = true;
    return written;
}

bool StateSaver::saveLiveToFile(const std::string& text)
{
    if (!m_places.liveFile)
        return false;
    return m_fileBeside ? m_places.liveFile->writeBeside(text) : m_places.liveFile->write(text);
}

}  // namespace pendra
