#include "persistence.h"

#include <algorithm>
#include <charconv>

#include "fixed_hash.h"
#include "json_text.h"
#include "simd_json.h"

namespace pendra {

static_assert(READ_PADDING >= simdjson::SIMDJSON_PADDING, "a read leaves the parser's padding free");

namespace {

constexpr std::string_view SAVED_AT = R"(,"savedAt":)";
constexpr std::string_view GENERATION = R"(,"generation":)";
constexpr std::string_view LIVE_TAG = R"(,"historyTag":")";
constexpr std::string_view HISTORY_HEAD = R"({"tag":")";

// Where a copy was read from, in the order copies of the same generation are preferred.
enum class Where { Primary, File, Side, Backup };

// When a copy was saved: its generation (0 for copies of earlier versions) and the time.
struct Stamp {
    std::uint64_t generation = 0;
    EpochMs savedAt = 0;
};

struct Candidate {
    Where where;
    std::string name;  // of a file
    StorageRead read;
    Stamp stamp;
};

// A live part's content: its text without the time of its save and what follows it.
TextFingerprint contentOf(std::string_view text)
{
    const std::size_t at = text.rfind(SAVED_AT);
    return TextFingerprint::of(at == std::string_view::npos ? text : text.substr(0, at));
}

// The stamp of a copy, found without parsing it: at the end of a live part, at the start of a
// history part. (Inside JSON strings a quote is escaped, so a member's name cannot be mistaken for
// text.)
Stamp stampOf(const StorageRead& read, bool historyPart)
{
    if (read.status != StorageRead::Status::Ok)
        return {};
    const std::string_view text = read.text;
    const std::size_t at = historyPart ? text.find(SAVED_AT) : text.rfind(SAVED_AT);
    if (at == std::string_view::npos)
        return {};
    Stamp stamp;
    const char* end = text.data() + text.size();
    const char* next = std::from_chars(text.data() + at + SAVED_AT.size(), end, stamp.savedAt).ptr;
    if (std::string_view(next, std::size_t(end - next)).starts_with(GENERATION))
        std::from_chars(next + GENERATION.size(), end, stamp.generation);
    return stamp;
}

// The newest first: the higher generation, then (between copies of earlier versions) the later
// save, then the primary entry, the file, the copies beside it, the backup.
bool newer(const Candidate& a, const Candidate& b)
{
    if (a.stamp.generation != b.stamp.generation)
        return a.stamp.generation > b.stamp.generation;
    if (a.stamp.savedAt != b.stamp.savedAt)
        return a.stamp.savedAt > b.stamp.savedAt;
    return a.where < b.where;
}

std::vector<Candidate> newestFirst(std::vector<Candidate> list, bool historyPart)
{
    for (Candidate& c : list)
        c.stamp = stampOf(c.read, historyPart);
    std::stable_sort(list.begin(), list.end(), newer);
    return list;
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

std::string tagOf(const StorageRead& read)
{
    return read.status == StorageRead::Status::Ok ? historyTagOf(read.text, true) : std::string();
}

// A copy of the live part, parsed: usable (a state), empty (JSON null: "no state"), absent,
// damaged (text that does not parse, or a value that is not a state) or unreadable (it exists but
// reading it failed). A copy of an earlier version holds its history; a later one names it.
struct LiveCopy {
    enum class Kind { Usable, Empty, Absent, Damaged, Unreadable };
    Kind kind = Kind::Absent;
    std::optional<TrackerState> state;
    std::optional<std::string> historyTag;  // none: the history is in the copy
    std::vector<std::string> absorbed;      // the copies beside the files that it holds
};

LiveCopy parseLive(const StorageRead& read, SimdParser& parser)
{
    switch (read.status) {
    case StorageRead::Status::Failed: return {LiveCopy::Kind::Unreadable};
    case StorageRead::Status::Damaged: return {LiveCopy::Kind::Damaged};
    case StorageRead::Status::Absent: return {};
    case StorageRead::Status::Ok: break;
    }
    if (read.text.empty())
        return {};  // an empty file counts as missing
    const std::optional<SimdValue> value = parser.parse(read.text);
    if (!value)
        return {LiveCopy::Kind::Damaged};
    if (value->is_null())
        return {LiveCopy::Kind::Empty};
    auto state = stateFromFastJson(*value);
    if (!state)
        return {LiveCopy::Kind::Damaged};
    LiveCopy copy{LiveCopy::Kind::Usable, std::move(state)};
    if (const auto absorbed = value->member("absorbed"))
        for (const SimdValue name : *absorbed)
            if (name.is_string())
                copy.absorbed.push_back(name.get<std::string>());
    const auto tag = value->member("historyTag");
    if (!tag)
        return copy;
    if (!tag->is_string())
        return {LiveCopy::Kind::Damaged};
    copy.historyTag = tag->get<std::string>();
    return copy;
}

std::optional<History> parseHistory(const StorageRead& read, SimdParser& parser)
{
    if (read.status != StorageRead::Status::Ok || read.text.empty())
        return std::nullopt;
    const auto root = parser.parse(read.text);
    const auto list = root ? root->member("history") : std::nullopt;
    std::optional<History> history = list ? historyFromFastJson(*list) : std::nullopt;
    const std::string tag = historyTagOf(read.text, true);
    return history && !tag.empty() ? history->withTag(tag) : history;
}

std::vector<Candidate> sideCopiesOf(StateFile* file)
{
    std::vector<Candidate> list;
    if (file)
        for (SideCopy& side : file->sideCopies())
            list.push_back({Where::Side, std::move(side.name), std::move(side.read)});
    return list;
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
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

// The copies of the history, read as far as a load needs them: the storage's primary entry, the
// heads of its backup and of history.json, and the copies beside it at once; the whole backup and
// history.json only when the history is not in the primary entry.
class HistoryCopies {
public:
    HistoryCopies(const StatePlaces& places, SimdParser& parser)
        : m_places(places)
        , m_parser(parser)
        , m_primary{Where::Primary, {}, places.storage.read(HISTORY_KEY)}
        , m_backup{Where::Backup, {}, places.storage.head(HISTORY_BACKUP_KEY, HEAD)}
        , m_sides(newestFirst(sideCopiesOf(places.historyFile), true))
    {
        const StorageRead fileHead = places.historyFile ? places.historyFile->head(HEAD) : StorageRead{};
        m_fileUnreadable = fileHead.status == StorageRead::Status::Failed;
        m_fileTag = tagOf(fileHead);
        m_primary.stamp = stampOf(m_primary.read, true);
        m_backup.stamp = stampOf(m_backup.read, true);
        m_generation =
            std::max({m_primary.stamp.generation, m_backup.stamp.generation, stampOf(fileHead, true).generation});
        for (const Candidate& side : m_sides)
            m_generation = std::max(m_generation, side.stamp.generation);
    }

    const Candidate& primary() const { return m_primary; }
    // The backup's head: its tag and stamp, and whether all of it is as written.
    const Candidate& backup() const { return m_backup; }
    const std::vector<Candidate>& sides() const { return m_sides; }
    const std::string& fileTag() const { return m_fileTag; }
    bool fileUnreadable() const { return m_fileUnreadable; }
    // The highest generation of the copies read.
    std::uint64_t generation() const { return m_generation; }

    // The history of that tag, wherever a usable copy of it is (the primary entry first), and
    // where it came from.
    std::optional<std::pair<History, const Candidate*>> tagged(const std::string& tag)
    {
        if (tagOf(m_primary.read) == tag)
            if (auto history = parseHistory(m_primary.read, m_parser))
                return std::pair{std::move(*history), &m_primary};
        for (const Candidate& c : all())
            if (tagOf(c.read) == tag)
                if (auto history = parseHistory(c.read, m_parser))
                    return std::pair{std::move(*history), &c};
        return std::nullopt;
    }
    // The newest usable history of any tag.
    std::optional<std::pair<History, const Candidate*>> newest()
    {
        for (const Candidate& c : all())
            if (auto history = parseHistory(c.read, m_parser))
                return std::pair{std::move(*history), &c};
        return std::nullopt;
    }

private:
    static constexpr std::size_t HEAD = 128;  // enough for a history part's tag and stamp

    // Every copy, the newest first; history.json and the whole backup are read here, and only
    // when the history is not in the primary entry.
    const std::vector<Candidate>& all()
    {
        if (m_all.empty()) {
            m_all = {m_primary, {Where::Backup, {}, m_places.storage.read(HISTORY_BACKUP_KEY)}};
            m_all.insert(m_all.end(), m_sides.begin(), m_sides.end());
            if (m_places.historyFile)
                m_all.push_back({Where::File, {}, m_places.historyFile->read(), {}});
            m_all = newestFirst(std::move(m_all), true);
        }
        return m_all;
    }

    const StatePlaces& m_places;
    SimdParser& m_parser;
    Candidate m_primary;
    Candidate m_backup;
    std::vector<Candidate> m_sides;
    std::string m_fileTag;
    bool m_fileUnreadable = false;
    std::uint64_t m_generation = 0;
    std::vector<Candidate> m_all;
};

// The history that goes with a live part naming `tag` (or, with none named, the newest there is):
// the copy with that tag; failing that, the newest usable copy of any tag, which counts as
// recovered.
void loadHistory(HistoryCopies& copies, const std::optional<std::string>& tag, LoadResult& result)
{
    if (tag == History().tag())
        return;  // an empty history, wherever older ones are kept
    auto found = tag ? copies.tagged(*tag) : std::nullopt;
    const bool older = tag && !found;
    if (!found)
        found = copies.newest();
    if (!found) {
        result.historyLost = tag && *tag != History().tag();
        return;
    }
    const auto& [history, source] = *found;
    result.state->history = history;
    const std::string& taken = history.tag();
    result.storageHistoryTag = tagOf(copies.primary().read) == taken ? taken : std::string();
    result.fileHistoryTag = copies.fileTag() == taken ? taken : std::string();
    // A state of an earlier version read after a later one ran names no history: the newest one
    // kept is simply its own.
    result.historyOlder = older;
    if (tag && !older)
        noteSource(result, *source, "history.json");
}

// Takes in the work of a run that could not read the copies the state comes from: the requests
// the state does not have, the finished requests that its history lacks, and the idle, away and
// pause time it measured (it started without any). Requests both have keep the state's.
void takeIn(TrackerState& into, const TrackerState& side, const History& sideHistory)
{
    for (const TrackedRequest& request : side.requests) {
        const bool known = std::any_of(into.requests.begin(), into.requests.end(),
                                       [&request](const TrackedRequest& r) { return r.id == request.id; });
        if (!known)
            into.requests.push_back(request);
    }
    std::vector<HistoryEntry> finished;
    for (const HistoryEntry& entry : sideHistory)
        if (std::find(into.history.begin(), into.history.end(), entry) == into.history.end())
            finished.push_back(entry);
    if (!finished.empty()) {
        History::Entries& entries = into.history.edit();
        entries.insert(entries.end(), finished.begin(), finished.end());
    }
    for (auto [days, from] : {std::pair{&into.idleDays, &side.idleDays}, std::pair{&into.awayDays, &side.awayDays},
                              std::pair{&into.pauseDays, &side.pauseDays}})
        for (const auto& [date, seconds] : *from)
            (*days)[date] += seconds;
}

}  // namespace

TextFingerprint TextFingerprint::of(std::string_view text)
{
    return {text.size(), fixedHash(text)};
}

std::string liveText(const TrackerState& state, EpochMs savedAt, std::uint64_t generation,
                     const std::vector<std::string>& absorbed)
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
    text += GENERATION;
    text += std::to_string(generation);
    if (!absorbed.empty()) {
        text += R"(,"absorbed":[)";
        for (const std::string& name : absorbed) {
            if (text.back() != '[')
                text += ',';
            appendJsonString(text, name);
        }
        text += ']';
    }
    text += '}';
    return text;
}

std::string historyText(const History& history, EpochMs savedAt, std::uint64_t generation)
{
    std::string text(HISTORY_HEAD);
    text += history.tag();
    text += '"';
    text += SAVED_AT;
    text += std::to_string(savedAt);
    text += GENERATION;
    text += std::to_string(generation);
    text += R"(,"history":)";
    text += serializeHistory(history);
    text += '}';
    return text;
}

LoadResult loadState(const StatePlaces& places)
{
    LoadResult result;
    std::vector<Candidate> mains = {{Where::Primary, {}, places.storage.read(STATE_KEY)}};
    if (places.liveFile)
        mains.push_back({Where::File, {}, places.liveFile->read()});
    const StorageRead::Status primary = mains[0].read.status;
    result.primaryUnreadable = primary == StorageRead::Status::Failed;
    result.fileUnreadable = mains.size() > 1 && mains[1].read.status == StorageRead::Status::Failed;
    mains = newestFirst(std::move(mains), false);
    // The backup is taken only while neither the storage's primary entry nor the file can be used,
    // and the copies kept beside state.json (by runs that could read neither) only while the backup
    // cannot be used either: they hold what those runs did, from wherever they started, and are
    // taken in below whichever copy is taken.
    std::vector<Candidate> sides = newestFirst(sideCopiesOf(places.liveFile), false);
    Candidate backup{Where::Backup, {}, places.storage.read(BACKUP_KEY)};
    backup.stamp = stampOf(backup.read, false);
    std::vector<Candidate> fallbacks = {backup};
    fallbacks.insert(fallbacks.end(), sides.begin(), sides.end());
    SimdParser parser;  // one for every copy read here
    HistoryCopies histories(places, parser);
    result.historyFileUnreadable = histories.fileUnreadable();
    result.generation = histories.generation();
    for (const std::vector<Candidate>* list : {&mains, &fallbacks})
        for (const Candidate& c : *list)
            result.generation = std::max(result.generation, c.stamp.generation);
    result.backupDamaged = parseLive(backup.read, parser).kind == LiveCopy::Kind::Damaged;
    result.historyBackupTag = tagOf(histories.backup().read);
    const StorageRead::Status historyBackup = histories.backup().read.status;
    result.historyBackupDamaged = historyBackup == StorageRead::Status::Damaged ||
                                  (historyBackup == StorageRead::Status::Ok && result.historyBackupTag.empty());

    std::optional<LiveCopy> chosen;
    const Candidate* source = nullptr;
    bool primaryDamaged = primary == StorageRead::Status::Damaged;
    const auto tryCopy = [&](const Candidate& c) {
        LiveCopy copy = parseLive(c.read, parser);
        if (c.where == Where::Primary)
            primaryDamaged = primaryDamaged || copy.kind == LiveCopy::Kind::Damaged;
        const bool primaryEmpty = c.where == Where::Primary && copy.kind == LiveCopy::Kind::Empty;
        if (copy.kind != LiveCopy::Kind::Usable && !primaryEmpty)
            return false;
        chosen = std::move(copy);
        source = &c;
        return true;
    };
    for (const std::vector<Candidate>* list : {&mains, &fallbacks})
        for (const Candidate& c : *list)
            if (!chosen && tryCopy(c))
                break;
    result.corrupted = primaryDamaged || result.primaryUnreadable;
    if (chosen && chosen->kind == LiveCopy::Kind::Empty)
        return result;
    if (!chosen) {
        // No live part: the history is kept all the same, so that a save does not write an empty
        // one over it.
        result.state = emptyState();
        loadHistory(histories, std::nullopt, result);
        if (result.state->history.empty())
            result.state.reset();
        return result;
    }

    noteSource(result, *source, "state.json");
    // What the primary entry and the file hold, when it is this state: the first save need not
    // write it again (and the backup keeps the state before it).
    for (const Candidate& c : mains)
        if (c.read.status == StorageRead::Status::Ok && contentOf(c.read.text) == contentOf(source->read.text))
            (c.where == Where::Primary ? result.primaryContent : result.fileContent) = contentOf(c.read.text);
    result.state = std::move(chosen->state);
    // A state of an earlier version holds its history; one without any takes the newest kept apart
    // (a later version ran before it).
    if (chosen->historyTag || result.state->history.empty())
        loadHistory(histories, chosen->historyTag, result);

    // Copies kept beside state.json that the state does not hold come from runs that could not read
    // it: their work is taken in.
    std::vector<std::string>& absorbed = result.absorbedSideCopies;
    bool unusableSide = false;
    for (const Candidate& side : sides) {
        if ((source->where == Where::Side && source->name == side.name) || contains(chosen->absorbed, side.name)) {
            absorbed.push_back(side.name);
            continue;
        }
        LiveCopy copy = parseLive(side.read, parser);
        if (copy.kind != LiveCopy::Kind::Usable) {
            unusableSide = unusableSide || copy.kind != LiveCopy::Kind::Empty;
            continue;
        }
        const auto sideHistory = copy.historyTag ? histories.tagged(*copy.historyTag) : std::nullopt;
        takeIn(*result.state, *copy.state, sideHistory ? sideHistory->first : copy.state->history);
        absorbed.push_back(side.name);
        result.mergedSideCopies.push_back(side.name);
    }
    // The copies beside history.json go with them, unless a copy beside state.json that could not
    // be used stays (its history may be among them).
    if (!unusableSide)
        for (const Candidate& c : histories.sides())
            result.supersededHistorySideCopies.push_back(c.name);
    return result;
}

std::optional<RecoveryNotice> recoveryNotice(const LoadResult& result)
{
    const std::string title = "Pendra — obnova dat";
    std::string merged;
    for (const std::string& name : result.mergedSideCopies)
        merged += (merged.empty() ? "" : ", ") + name;
    const std::string check = "\n\nZkontroluj prosím, že seznam požadavků a naběhané časy sedí.";
    if (!merged.empty())
        merged = "Pendra našel práci z běhu, kdy nešlo přečíst uložená data (" + merged + "), a přidal ji k nim.";
    if (result.recovered) {
        const std::string source =
            *result.recovered == RecoverySource::File ? "souboru " + result.recoveredFile : "záložní kopie";
        return RecoveryNotice{title,
                              "Uložená data se nepodařilo načíst z hlavního úložiště, ale Pendra je obnovil ze "
                              "zálohy (" +
                                  source + ")." + (merged.empty() ? "" : " " + merged) + check};
    }
    if (!merged.empty())
        return RecoveryNotice{title, merged + check};
    if (result.corrupted && !result.primaryUnreadable)
        return RecoveryNotice{title,
                              "Uložená data byla poškozena a nepodařilo se je obnovit ze žádné zálohy.\n\nPendra "
                              "začíná s prázdným seznamem. Rozdělaný čas z minulé relace už bohužel není k "
                              "dispozici."};
    if (result.primaryUnreadable || (result.fileUnreadable && !result.state))
        return RecoveryNotice{title,
                              "Uložená data nejde přečíst (nejspíš kvůli oprávněním souborů nebo chybě disku).\n\n"
                              "Pendra je nechává, jak jsou, začíná s prázdným seznamem a ukládá vedle nich. Až "
                              "půjdou zase přečíst, načte je při příštím spuštění i s tím, co přibude teď. "
                              "Podrobnosti jsou v Pendra.log."};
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
// state.json (never older than the storage): saving would rotate the unread entries away. A file is
// written beside itself when it could not be read, and also when the storage is withheld: a file
// newer than the storage would hide the storage's unread copy at the next start.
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
    , m_historyBackupUsable(!loaded.historyBackupTag.empty())
    , m_previousHistory(loaded.state && loaded.primaryContent && !loaded.historyOlder && !loaded.historyLost
                            ? std::optional(loaded.state->history)
                            : std::nullopt)
    , m_backupDamaged(loaded.backupDamaged)
    , m_historyBackupDamaged(loaded.historyBackupDamaged)
    , m_storageContent(loaded.primaryContent)
    , m_fileContent(loaded.fileContent)
    , m_generation(loaded.generation)
    , m_absorbedSideCopies(loaded.absorbedSideCopies)
    , m_supersededHistorySideCopies(loaded.supersededHistorySideCopies)
{
}

SaveOutcome StateSaver::save(const TrackerState& state)
{
    const EpochMs now = m_clock();
    const std::uint64_t generation = m_generation + 1;
    const std::string text = liveText(state, now, generation, m_absorbedSideCopies);
    const TextFingerprint content = contentOf(text);

    // The history first, where it is not yet.
    const std::string& tag = state.history.tag();
    const bool toStorage = !m_storageWithheld && m_storageHistoryTag != tag;
    const bool toFile =
        m_places.historyFile && (m_historyFileBeside ? m_besideHistoryTag != tag : m_fileHistoryTag != tag);
    const std::string history = toStorage || toFile ? historyText(state.history, now, generation) : std::string();
    if (toStorage && saveHistoryToStorage(history))
        m_storageHistoryTag = tag;
    if (toFile && saveHistoryToFile(history))
        (m_historyFileBeside ? m_besideHistoryTag : m_fileHistoryTag) = tag;
    m_wroteHistory = toStorage || toFile;

    // A live part is never saved to a place before the history it names: a history that could not
    // be written there leaves that place's live part as it was (it still holds the requests that
    // the history lacks). A content already kept is not written again, so the backup keeps the
    // last different state.
    SaveOutcome outcome;
    const bool noHistory = state.history.empty();  // needs no copy to go with
    const bool storageHasHistory = !m_storageWithheld && (noHistory || m_storageHistoryTag == tag);
    const bool storageHas = m_storageContent == content && !m_places.storage.changedElsewhere();
    outcome.storageSaved = storageHasHistory && (storageHas || saveLiveToStorage(text));
    if (outcome.storageSaved)
        m_storageContent = content;
    const bool fileHasHistory = noHistory               ? true
                                : !m_places.historyFile ? storageHasHistory
                                : m_historyFileBeside   ? m_besideHistoryTag == tag
                                                        : m_fileHistoryTag == tag;
    outcome.fileSaved =
        m_places.liveFile && fileHasHistory && ((!m_fileBeside && m_fileContent == content) || saveLiveToFile(text));
    if (outcome.fileSaved && !m_fileBeside)
        m_fileContent = content;
    if (outcome.storageSaved)
        repairBackups(state, text, now, generation);
    if (m_wroteHistory || outcome.saved())
        m_generation = generation;

    // Saved where it belongs, the state supersedes whatever earlier runs kept beside the files.
    const bool everywhere = outcome.storageSaved && (!m_places.liveFile || (outcome.fileSaved && !m_fileBeside)) &&
                            (!m_places.historyFile || m_fileHistoryTag == tag);
    if (everywhere && !m_sideCopiesRemoved) {
        if (m_places.liveFile && !m_absorbedSideCopies.empty())
            m_places.liveFile->removeSideCopies(m_absorbedSideCopies);
        if (m_places.historyFile && !m_supersededHistorySideCopies.empty())
            m_places.historyFile->removeSideCopies(m_supersededHistorySideCopies);
        m_sideCopiesRemoved = true;
    }
    return outcome;
}

// The backup entry is to hold the history that the live backup names. When the history changes,
// that is the previous one: the primary entry's, moved into the backup; when the primary entry
// cannot give it (damaged), the one this run loaded, which the live primary entry names and which
// becomes the live backup at this save. Otherwise the backup is left as it is (it holds the history
// the live backup names), and gets a copy of its own of this one only when it holds none (a history
// may not change for months, and it is to have its three copies all the same).
bool StateSaver::saveHistoryToStorage(const std::string& text)
{
    if (!m_storageHistoryTag.empty()) {
        if (!m_places.storage.writeKeepingBackup(HISTORY_KEY, text, HISTORY_BACKUP_KEY))
            return false;
        m_historyBackupUsable = true;
        m_historyBackupDamaged = false;
        return true;
    }
    const std::string tag = historyTagOf(text, true);
    if (m_previousHistory && m_previousHistory->tag() != tag &&
        m_places.storage.write(HISTORY_BACKUP_KEY, historyText(*m_previousHistory, m_clock(), m_generation))) {
        m_historyBackupUsable = true;
        m_historyBackupDamaged = false;
    }
    m_previousHistory.reset();
    if (!m_places.storage.write(HISTORY_KEY, text))
        return false;
    if (!m_historyBackupUsable && m_places.storage.write(HISTORY_BACKUP_KEY, text)) {
        m_historyBackupUsable = true;
        m_historyBackupDamaged = false;
    }
    return true;
}

bool StateSaver::saveHistoryToFile(const std::string& text)
{
    return m_historyFileBeside ? m_places.historyFile->writeBeside(text) : m_places.historyFile->write(text);
}

bool StateSaver::saveLiveToStorage(const std::string& text)
{
    // The backup keeps the last different state that can be loaded again; a damaged primary entry
    // is overwritten without being copied over a good backup.
    if (!m_primaryUsable || m_places.storage.changedElsewhere()) {
        SimdParser parser;
        m_primaryUsable = parseLive(m_places.storage.read(STATE_KEY), parser).kind == LiveCopy::Kind::Usable;
    }
    const bool rotated = *m_primaryUsable;
    const bool written = rotated ? m_places.storage.writeKeepingBackup(STATE_KEY, text, BACKUP_KEY)
                                 : m_places.storage.write(STATE_KEY, text);
    if (written)
        m_primaryUsable = true;
    if (written && rotated)
        m_backupDamaged = false;  // it holds the previous state now
    return written;
}

bool StateSaver::saveLiveToFile(const std::string& text)
{
    return m_fileBeside ? m_places.liveFile->writeBeside(text) : m_places.liveFile->write(text);
}

void StateSaver::repairBackups(const TrackerState& state, const std::string& liveText, EpochMs now,
                               std::uint64_t generation)
{
    if (m_backupDamaged && m_places.storage.write(BACKUP_KEY, liveText))
        m_backupDamaged = false;
    if (m_historyBackupDamaged &&
        m_places.storage.write(HISTORY_BACKUP_KEY, historyText(state.history, now, generation))) {
        m_historyBackupDamaged = false;
        m_historyBackupUsable = true;
    }
}

}  // namespace pendra
