#include <functional>
#include <map>

#include "core_support.h"
#include "memory_storage.h"
#include "persistence.h"

using namespace pendra;
using support::MemoryStateFile;
using support::MemoryStorage;

namespace {

TrackerState sample(double held, int historyEntries = 0)
{
    TrackerState s;
    s.requests = {support::request("a", held)};
    History::Entries entries;
    for (int i = 0; i < historyEntries; ++i)
        entries.push_back({"T" + std::to_string(100 + i), "P", "D", std::nullopt, 60.0 * i, "2026-11-14"});
    s.history = History(std::move(entries));
    return s;
}

// The held seconds of the first request of a stored live text; -1 when it holds none.
double heldIn(const std::optional<std::string>& text)
{
    const auto state = text ? stateFromJson(nlohmann::json::parse(*text, nullptr, false)) : std::nullopt;
    return state && !state->requests.empty() ? state->requests[0].held : -1;
}

// The places of a test: the storage and both files.
struct Places {
    MemoryStorage storage;
    MemoryStateFile live;
    MemoryStateFile history;
    EpochMs now = 1'000'000;

    StatePlaces places() { return {storage, &live, &history}; }
    LoadResult load() { return loadState(places()); }
    StateSaver saver(const LoadResult& loaded)
    {
        return StateSaver(places(), loaded, [this] { return now += 1000; });
    }
};

const QString RECOVERED =
    "Uložená data se nepodařilo načíst z hlavního úložiště, ale Pendra je obnovil ze zálohy (%1)."
    "\n\nZkontroluj prosím, že seznam požadavků a naběhané časy sedí.";

const QString UNREADABLE =
    "Uložená data nejde přečíst (nejspíš kvůli oprávněním souborů nebo chybě disku).\n\nPendra je nechává, jak "
    "jsou, začíná s prázdným seznamem a ukládá vedle nich. Až půjdou zase přečíst, načte je při příštím spuštění i s "
    "tím, co přibude teď. Podrobnosti jsou v Pendra.log.";
const QString MERGED =
    "Pendra našel práci z běhu, kdy nešlo přečíst uložená data (%1), a přidal ji k nim."
    "\n\nZkontroluj prosím, že seznam požadavků a naběhané časy sedí.";
const QString LOST =
    "Uložená data byla poškozena a nepodařilo se je obnovit ze žádné zálohy.\n\nPendra začíná s "
    "prázdným seznamem. Rozdělaný čas z minulé relace už bohužel není k dispozici.";

// A state with a request of the given id.
TrackerState with(const std::string& id, double held, int historyEntries = 0)
{
    TrackerState s = sample(0, historyEntries);
    s.requests = {support::request(id, held)};
    return s;
}

TrackerState historyOnly(int entries)
{
    TrackerState s = sample(0, entries);
    s.requests.clear();
    return s;
}

QString noticeOf(const LoadResult& result)
{
    const auto notice = recoveryNotice(result);
    return notice ? QString::fromStdString(notice->message) : QString();
}

// A row of combined faults: how the places are broken, the state the start takes and its notice,
// what the run then saves (what it started with, unless given), what holds after that save, and
// the state the next start takes.
struct FaultCase {
    std::function<void(Places&)> breakPlaces;
    std::optional<TrackerState> started;
    QString notice;
    std::function<void(Places&)> afterSave = {};
    std::optional<TrackerState> next = {};
    std::optional<TrackerState> saved = {};
};

// The finished requests a history copy holds; -1 when it holds none.
int historySize(const std::optional<std::string>& text)
{
    const auto value = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    return value.is_object() && value.contains("history") ? int(value["history"].size()) : -1;
}

const std::map<std::string, FaultCase>& faultCases()
{
    static const std::map<std::string, FaultCase> cases = {
        // Both live entries damaged and state.json gone, the history whole: the start is empty,
        // the history stays in all three copies.
        {"live copies damaged, state.json gone, history whole",
         {[](Places& p) {
              StateSaver saver = p.saver(p.load());
              saver.save(sample(1, 20));
              saver.save(sample(2, 20));
              p.storage.damaged = {STATE_KEY, BACKUP_KEY};
              p.live.text.reset();
          },
          historyOnly(20), LOST,
          [](Places& p) {
              for (const auto& text :
                   {p.storage.entry(HISTORY_KEY), p.storage.entry(HISTORY_BACKUP_KEY), p.history.current()})
                  QCOMPARE(historySize(text), 20);
          },
          historyOnly(20)}},
        // A nearly full disk refuses the history's text but takes the short live part: the live
        // part is not saved naming a history that is nowhere, so the finished request's time is
        // still there at the next start (in its request).
        {"the history refused by a nearly full disk, the live part taken",
         {[](Places& p) {
              StateSaver saver = p.saver(p.load());
              saver.save(with("a", 10, 50));
              p.storage.refuseLonger = 2000;
              p.live.refuseLonger = 2000;
              p.history.refuseLonger = 2000;
              TrackerState finished = historyOnly(50);
              finished.history.edit().push_back({"Ta", "P", "D", std::nullopt, 10, "2026-12-17"});
              QCOMPARE(saver.save(finished), (SaveOutcome{false, false}));
              QCOMPARE(saver.save(finished), (SaveOutcome{false, false}));
          },
          with("a", 10, 50), ""}},
        // The history's primary entry does not parse, its backup is good: the state's history
        // comes from history.json; the next save keeps the backups paired (the live backup names
        // the history the history backup holds).
        {"history primary damaged, its backup good",
         {[](Places& p) {
              StateSaver saver = p.saver(p.load());
              saver.save(sample(1, 2));
              saver.save(sample(2, 3));
              p.storage.entries[HISTORY_KEY] = "{broken";
          },
          sample(2, 3), RECOVERED.arg("souboru history.json"),
          [](Places& p) {
              QCOMPARE(heldIn(p.storage.entry(BACKUP_KEY)), 2.0);
              QCOMPARE(historySize(p.storage.entry(HISTORY_BACKUP_KEY)), 3);
              QCOMPARE(historySize(p.storage.entry(HISTORY_KEY)), 4);
          },
          sample(3, 4), sample(3, 4)}},
        // A run with the clock 30 days ahead saved; a later run at the right time could not write
        // the storage and saved its work to state.json only. The later work wins, whatever the
        // times of the saves say.
        {"clock forward, then the storage refusing writes",
         {[](Places& p) {
              p.now += 30LL * 24 * 3600 * 1000;
              StateSaver ahead = p.saver(p.load());
              ahead.save(with("a", 1));
              ahead.save(with("a", 2));
              p.now -= 30LL * 24 * 3600 * 1000;
              StateSaver later = p.saver(p.load());
              p.storage.failWrites = true;
              TrackerState more = with("a", 5);
              more.requests.push_back(support::request("b", 3));
              QCOMPARE(later.save(more), (SaveOutcome{false, true}));
              p.storage.failWrites = false;
          },
          [] {
              TrackerState more = with("a", 5);
              more.requests.push_back(support::request("b", 3));
              return more;
          }(),
          RECOVERED.arg("souboru state.json")}},
        // The clock set back, then both the primary entry and state.json damaged: the backup wins
        // over a copy beside of a run whose clock was ahead, and that run's work is taken in.
        {"clock back, a copy beside from ahead, primary and state.json damaged",
         {[](Places& p) {
              StateSaver saver = p.saver(p.load());
              saver.save(with("a", 1));
              saver.save(with("a", 2));
              p.storage.failReads = true;
              p.live.unreadable = true;
              p.now += 30LL * 24 * 3600 * 1000;
              p.saver(p.load()).save(with("b", 7));
              p.live.sides = {{"state-20270116-120000.json", p.live.beside.back()}};
              p.history.sides = {{"history-20270116-120000.json", p.history.beside.back()}};
              p.now -= 60LL * 24 * 3600 * 1000;
              p.storage.failReads = false;
              p.live.unreadable = false;
              p.storage.damaged = {STATE_KEY};
              p.live.text = "{damaged";
          },
          [] {
              TrackerState both = with("a", 1);
              both.requests.push_back(support::request("b", 7));
              return both;
          }(),
          "Uložená data se nepodařilo načíst z hlavního úložiště, ale Pendra je obnovil ze zálohy (záložní "
          "kopie). " +
              MERGED.arg("state-20270116-120000.json"),
          [](Places& p) {
              QVERIFY(p.live.sides.empty());
              QVERIFY(p.history.sides.empty());
          }}},
        // The storage and state.json unreadable: the run says so (not that they were damaged) and
        // saves beside them; the next start that reads them again takes that run's work in.
        {"storage and state.json unreadable, then readable again",
         {[](Places& p) {
              p.saver(p.load()).save(with("a", 4));
              p.storage.failReads = true;
              p.live.unreadable = true;
              const LoadResult blind = p.load();
              QCOMPARE(noticeOf(blind), UNREADABLE);
              p.saver(blind).save(with("b", 9));
              p.live.sides = {{"state-20261217-090000.json", p.live.beside.back()}};
              p.history.sides = {{"history-20261217-090000.json", p.history.beside.back()}};
              p.storage.failReads = false;
              p.live.unreadable = false;
          },
          [] {
              TrackerState both = with("a", 4);
              both.requests.push_back(support::request("b", 9));
              return both;
          }(),
          MERGED.arg("state-20261217-090000.json"), [](Places& p) { QVERIFY(p.live.sides.empty()); }}},
        // A damaged history backup, the history unchanged for good: the next save writes it anew.
        {"history backup damaged, the history unchanged",
         {[](Places& p) {
              StateSaver saver = p.saver(p.load());
              saver.save(sample(1, 3));
              saver.save(sample(2, 3));
              p.storage.damaged = {HISTORY_BACKUP_KEY};
          },
          sample(2, 3), "",
          [](Places& p) {
              QVERIFY(!p.storage.damaged.contains(HISTORY_BACKUP_KEY));
              QCOMPARE(historySize(p.storage.entry(HISTORY_BACKUP_KEY)), 3);
          }}},
        // A damaged live backup and an unreadable state.json: the storage saves as usual (the
        // backup holds the previous state again), the file's text goes beside it.
        {"live backup damaged, state.json unreadable",
         {[](Places& p) {
              StateSaver saver = p.saver(p.load());
              saver.save(with("a", 1));
              saver.save(with("a", 2));
              p.storage.damaged = {BACKUP_KEY};
              p.live.unreadable = true;
          },
          with("a", 2), "",
          [](Places& p) {
              StateSaver(p.places(), p.load()).save(with("a", 3));
              QCOMPARE(heldIn(p.storage.entry(BACKUP_KEY)), 2.0);
              QVERIFY(!p.live.beside.empty());
          }}},
        // A damaged primary entry and a storage that refuses writes: the state comes from the
        // file, and the file keeps being saved.
        {"primary damaged, the storage refusing writes",
         {[](Places& p) {
              StateSaver saver = p.saver(p.load());
              saver.save(with("a", 1));
              saver.save(with("a", 2));
              p.storage.damaged = {STATE_KEY};
              p.storage.failWrites = true;
          },
          with("a", 2), RECOVERED.arg("souboru state.json"),
          [](Places& p) {
              QCOMPARE(StateSaver(p.places(), p.load()).save(with("a", 5)), (SaveOutcome{false, true}));
          },
          with("a", 5)}},
    };
    return cases;
}

}  // namespace

class PersistenceTest : public QObject {
    Q_OBJECT
private slots:
    // Copies of earlier versions (the whole state in each place). Copies: "" absent, "!" unreadable
    // storage or file, "state:N" a state holding N seconds, anything else stored as is.
    void loadOutcomes_data()
    {
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<double>("startedWith");  // -1: empty state
        QTest::addColumn<QString>("message");     // "" no dialog

        const QString recoveredFile = RECOVERED.arg("souboru state.json");
        const QString recoveredBackup = RECOVERED.arg("záložní kopie");
        const QString lost =
            "Uložená data byla poškozena a nepodařilo se je obnovit ze žádné zálohy.\n\nPendra "
            "začíná s prázdným seznamem. Rozdělaný čas z minulé relace už bohužel není k dispozici.";

        QTest::newRow("first start") << ""
                                     << ""
                                     << "" << -1.0 << "";
        QTest::newRow("primary ok") << "state:1"
                                    << "state:2"
                                    << "state:3" << 1.0 << "";
        QTest::newRow("primary null") << "null"
                                      << "state:2"
                                      << "state:3" << -1.0 << "";
        QTest::newRow("primary absent, file") << ""
                                              << "state:2"
                                              << "state:3" << 2.0 << recoveredFile;
        QTest::newRow("primary broken, file") << "{broken"
                                              << "state:2"
                                              << "" << 2.0 << recoveredFile;
        QTest::newRow("storage unreadable, file") << "!"
                                                  << "state:2"
                                                  << "" << 2.0 << recoveredFile;
        QTest::newRow("primary not a state, file") << R"({"requests":7})"
                                                   << "state:2"
                                                   << "" << 2.0 << recoveredFile;
        QTest::newRow("broken, no file, backup") << "{broken"
                                                 << ""
                                                 << "state:3" << 3.0 << recoveredBackup;
        QTest::newRow("empty file counts as missing") << ""
                                                      << "<empty>"
                                                      << "state:3" << 3.0 << recoveredBackup;
        QTest::newRow("invalid file counts as missing") << ""
                                                        << "nope"
                                                        << "state:3" << 3.0 << recoveredBackup;
        QTest::newRow("file not a state") << ""
                                          << "[1,2]"
                                          << "state:3" << 3.0 << recoveredBackup;
        QTest::newRow("file unreadable, backup") << "{broken"
                                                 << "!"
                                                 << "state:3" << 3.0 << recoveredBackup;
        QTest::newRow("primary nested too deep, file")
            << R"({"requests":[],"x":)" + QString("[").repeated(100'000) + QString("]").repeated(100'000) + "}"
            << "state:2"
            << "" << 2.0 << recoveredFile;
        QTest::newRow("primary with a number beyond a double, file") << R"({"requests":[],"idleLive":1e400})"
                                                                     << "state:2"
                                                                     << "" << 2.0 << recoveredFile;
        QTest::newRow("absent, nothing usable") << ""
                                                << ""
                                                << "{broken" << -1.0 << "";
        QTest::newRow("broken, nothing usable") << "{broken"
                                                << ""
                                                << "{broken" << -1.0 << lost;
    }
    void loadOutcomes()
    {
        QFETCH(QString, primary);
        QFETCH(QString, file);
        QFETCH(QString, backup);
        QFETCH(double, startedWith);
        QFETCH(QString, message);

        auto copy = [](const QString& traits) -> std::optional<std::string> {
            if (traits.isEmpty())
                return std::nullopt;
            if (traits == "<empty>")
                return std::string();
            if (traits.startsWith("state:"))
                return serializeState(sample(traits.mid(6).toDouble()));
            return traits.toStdString();
        };
        Places p;
        if (primary == "!")
            p.storage.failReads = true;
        else if (auto t = copy(primary))
            p.storage.entries[STATE_KEY] = *t;
        if (auto t = copy(backup))
            p.storage.entries[BACKUP_KEY] = *t;
        p.live.unreadable = file == "!";
        p.live.text = copy(file);

        const LoadResult result = p.load();
        if (startedWith < 0)
            QVERIFY(!result.state);
        else
            QCOMPARE(result.state, std::optional(sample(startedWith)));
        QCOMPARE(noticeOf(result), message);
        if (const auto notice = recoveryNotice(result))
            QCOMPARE(notice->title, std::string("Pendra — obnova dat"));
    }

    // A save keeps the history apart from the rest, in the storage and in its own file; a load
    // joins them. A copy of an earlier version, history included, loads as it is.
    void aSaveSplitsTheStateAndALoadJoinsIt()
    {
        Places p;
        p.storage.entries[STATE_KEY] = serializeState(sample(1, 3));
        const LoadResult old = p.load();
        QCOMPARE(old.state, std::optional(sample(1, 3)));
        QVERIFY(!recoveryNotice(old));
        QCOMPARE(p.saver(old).save(sample(2, 3)), (SaveOutcome{true, true}));

        const auto live = nlohmann::json::parse(p.storage.entries[STATE_KEY]);
        QVERIFY(live["history"].empty());
        QCOMPARE(QString::fromStdString(live["historyTag"]), QString::fromStdString(sample(2, 3).history.tag()));
        QCOMPARE(nlohmann::json::parse(p.storage.entries[HISTORY_KEY])["history"].size(), 3u);
        QCOMPARE(p.history.text, p.storage.entries[HISTORY_KEY]);
        QCOMPARE(p.live.text, p.storage.entries[STATE_KEY]);
        QCOMPARE(heldIn(p.storage.entries[BACKUP_KEY]), 1.0);  // the copy of the earlier version

        const LoadResult again = p.load();
        QCOMPARE(again.state, std::optional(sample(2, 3)));
        QVERIFY(!recoveryNotice(again));
    }

    // A save writes the history only when it changed, and nothing when nothing did; the backup
    // keeps the last different state.
    void aSaveCostsWhatChanged()
    {
        Places p;
        StateSaver saver = p.saver(p.load());
        saver.save(sample(1, 1000));
        QVERIFY(saver.wroteHistory());
        const std::string history = p.storage.entries[HISTORY_KEY];
        for (double held : {2.0, 3.0, 4.0}) {
            saver.save(sample(held, 1000));
            QVERIFY(!saver.wroteHistory());
        }
        QCOMPARE(p.storage.entries[HISTORY_KEY], history);
        QCOMPARE(p.storage.entries[HISTORY_BACKUP_KEY], history);  // a copy of its own from the start
        QCOMPARE(heldIn(p.storage.entries[BACKUP_KEY]), 3.0);

        const int writes = p.storage.writeCount();
        const std::optional<std::string> file = p.live.current();
        saver.save(sample(4, 1000));  // the same state again
        QCOMPARE(p.storage.writeCount(), writes);
        QCOMPARE(p.live.current(), file);
        QCOMPARE(heldIn(p.storage.entries[BACKUP_KEY]), 3.0);

        saver.save(sample(5, 1001));  // a finished request: the history changed
        QVERIFY(saver.wroteHistory());
        QCOMPARE(p.storage.entries[HISTORY_BACKUP_KEY], history);
        QCOMPARE(p.load().state, std::optional(sample(5, 1001)));
    }

    // The start takes the newest usable copy; of copies of the same age, the primary entry.
    void theNewestCopyWins()
    {
        Places p;
        StateSaver first = p.saver(p.load());
        first.save(sample(1));
        p.storage.failWrites = true;  // the storage fell behind: only state.json has the newer state
        QCOMPARE(first.save(sample(2)), (SaveOutcome{false, true}));
        p.storage.failWrites = false;

        LoadResult loaded = p.load();
        QCOMPARE(loaded.state, std::optional(sample(2)));
        QCOMPARE(noticeOf(loaded), RECOVERED.arg("souboru state.json"));
        StateSaver second = p.saver(loaded);
        QCOMPARE(second.save(sample(3)), (SaveOutcome{true, true}));
        QCOMPARE(heldIn(p.storage.entries[BACKUP_KEY]), 1.0);
        loaded = p.load();
        QCOMPARE(loaded.state, std::optional(sample(3)));
        QVERIFY(!recoveryNotice(loaded));
    }

    // A run that could use neither the storage nor state.json saved beside state.json. The next
    // start that cannot use them either takes that copy (and says so). A start that can read the
    // storage again takes it and the work of the run beside it (its request, its finished request,
    // its idle time), and says so; once the state is saved where it belongs, the copies beside go.
    void aCopyKeptBesideIsTakenAndThenTakenIn()
    {
        Places p;
        p.saver(p.load()).save(sample(1, 2));
        p.storage.failReads = true;
        p.live.unreadable = true;
        TrackerState beside;
        {
            // history.json can be read: the run starts with the history, and adds to it.
            const LoadResult loaded = p.load();
            QCOMPARE(loaded.state, std::optional(historyOnly(2)));
            QCOMPARE(noticeOf(loaded), UNREADABLE);
            beside = *loaded.state;
            beside.requests = {support::request("b", 12)};
            beside.history.edit().push_back({"T900", "P", "D", std::nullopt, 30, "2026-12-16"});
            beside.idleDays = {{"2026-12-16", 40}};
            QCOMPARE(p.saver(loaded).save(beside), (SaveOutcome{false, true}));
            QCOMPARE(p.live.beside.size(), std::size_t(1));
        }
        p.live.sides = {{"state-20261216-120000.json", p.live.beside.back()}};
        p.history.sides = {{"history-20261216-120000.json", p.history.beside.back()}};

        LoadResult loaded = p.load();
        QCOMPARE(loaded.state, std::optional(beside));
        QCOMPARE(noticeOf(loaded), RECOVERED.arg("souboru state-20261216-120000.json"));
        p.saver(loaded).save(beside);  // still withheld: beside again, nothing removed
        QCOMPARE(p.live.sides.size(), std::size_t(1));

        p.storage.failReads = false;
        p.live.unreadable = false;
        loaded = p.load();
        TrackerState both = sample(1, 2);
        both.requests.push_back(support::request("b", 12));
        both.history.edit().push_back(beside.history[2]);
        both.idleDays = beside.idleDays;
        QCOMPARE(loaded.state, std::optional(both));
        QCOMPARE(noticeOf(loaded), MERGED.arg("state-20261216-120000.json"));
        p.saver(loaded).save(both);
        QVERIFY(p.live.sides.empty());
        QVERIFY(p.history.sides.empty());
        loaded = p.load();
        QCOMPARE(loaded.state, std::optional(both));
        QVERIFY(!recoveryNotice(loaded));
    }

    // Faults in pairs, as they come. Each row breaks the places, starts, saves, and checks what
    // the user gets (the state and the notice), that no save destroyed a copy that held something
    // no other copy held, and that every live copy names a history that some copy holds.
    void combinedFaults_data()
    {
        QTest::addColumn<QString>("fault");
        for (const auto& [name, fault] : faultCases())
            QTest::newRow(name.c_str()) << QString::fromStdString(name);
    }
    void combinedFaults()
    {
        QFETCH(QString, fault);
        const FaultCase& c = faultCases().at(fault.toStdString());
        Places p;
        c.breakPlaces(p);
        const LoadResult loaded = p.load();
        QCOMPARE(loaded.state, c.started);
        QCOMPARE(noticeOf(loaded), c.notice);
        if (loaded.state)
            p.saver(loaded).save(c.saved.value_or(*loaded.state));
        if (c.afterSave)
            c.afterSave(p);
        if (QTest::currentTestFailed())
            return;
        // Every live copy names a history that some copy holds.
        for (const std::optional<std::string>& live :
             {p.storage.entry(STATE_KEY), p.storage.entry(BACKUP_KEY), p.live.current()}) {
            const auto value = live ? nlohmann::json::parse(*live, nullptr, false) : nlohmann::json();
            if (!value.is_object() || !value.contains("historyTag"))
                continue;
            const std::string tag = value["historyTag"];
            bool held = false;
            for (const std::optional<std::string>& history :
                 {p.storage.entry(HISTORY_KEY), p.storage.entry(HISTORY_BACKUP_KEY), p.history.current()})
                held = held || (history && history->find(tag) == 8);
            QVERIFY2(held, qPrintable(QString::fromStdString("no copy holds the history " + tag)));
        }
        // The state as the next start finds it.
        if (c.next)
            QCOMPARE(p.load().state, c.next);
    }

    // The history that the state names, wherever a copy of it is; failing that, the newest there is.
    void theHistoryFollowsTheStateThatNamesIt()
    {
        Places p;
        StateSaver saver = p.saver(p.load());
        saver.save(sample(1, 2));
        saver.save(sample(2, 3));  // the two-entry history is the backup now

        // The state names the three-entry history, kept only in the backups now.
        p.storage.entries[HISTORY_KEY] = p.storage.entries[HISTORY_BACKUP_KEY];
        p.history.text = p.storage.entries[HISTORY_BACKUP_KEY];
        p.storage.entries[HISTORY_BACKUP_KEY] = historyText(sample(0, 3).history, 1);
        LoadResult loaded = p.load();
        QCOMPARE(loaded.state, std::optional(sample(2, 3)));
        QCOMPARE(noticeOf(loaded), RECOVERED.arg("záložní kopie"));

        // No copy of it: the newest history there is, and a notice.
        p.storage.entries.erase(HISTORY_BACKUP_KEY);
        loaded = p.load();
        QCOMPARE(loaded.state, std::optional(sample(2, 2)));
        QCOMPARE(noticeOf(loaded),
                 QString("Poslední podobu archivu hotových požadavků se nepodařilo načíst; Pendra použil "
                         "starší uloženou.\n\nZkontroluj prosím, že archiv požadavků sedí."));
        // None at all.
        p.storage.entries.erase(HISTORY_KEY);
        p.history.text.reset();
        loaded = p.load();
        QCOMPARE(loaded.state, std::optional(sample(2)));
        QVERIFY(loaded.historyLost);
        QCOMPARE(noticeOf(loaded),
                 QString("Archiv hotových požadavků se nepodařilo načíst ani obnovit ze zálohy.\n\nAktivní "
                         "a pozastavené požadavky s naběhaným časem jsou v pořádku; archiv začíná znovu."));

        // A state of an earlier version that a rollback saved without the history takes the one kept apart.
        Places back;
        back.saver(back.load()).save(sample(1, 4));
        back.storage.entries[STATE_KEY] = serializeState(sample(5));
        back.live.text = serializeState(sample(5));
        QCOMPARE(back.load().state, std::optional(sample(5, 4)));
        QVERIFY(!recoveryNotice(back.load()));
    }

    // A damaged primary entry (its bytes are not those written) counts as damaged: the state comes
    // from the file, and the next save writes the entry anew, so the next start says nothing.
    void aDamagedEntryIsWrittenAnew()
    {
        for (const char* key : {STATE_KEY, HISTORY_KEY}) {
            Places p;
            p.saver(p.load()).save(sample(1, 3));
            p.storage.damaged.insert(key);
            LoadResult loaded = p.load();
            QCOMPARE(loaded.state, std::optional(sample(1, 3)));
            QVERIFY2(!noticeOf(loaded).isEmpty(), key);
            p.saver(loaded).save(sample(1, 3));
            QVERIFY(!p.storage.damaged.contains(key));
            loaded = p.load();
            QCOMPARE(loaded.state, std::optional(sample(1, 3)));
            QVERIFY2(!recoveryNotice(loaded), key);
        }
    }

    void withoutStateFileTheBackupFollowsThePrimary()
    {
        MemoryStorage storage;
        storage.entries[BACKUP_KEY] = serializeState(sample(3));
        const LoadResult result = loadState({storage});
        QCOMPARE(result.state, std::optional(sample(3)));
        QCOMPARE(result.recovered, std::optional(RecoverySource::Backup));
    }

    void brokenPrimaryIsReplacedWithoutTouchingTheBackup()
    {
        for (const char* damaged : {"{broken", "null", R"({"requests":"no"})"}) {
            MemoryStorage storage;
            storage.entries[STATE_KEY] = damaged;
            storage.entries[BACKUP_KEY] = serializeState(sample(3));
            const LoadResult loaded = loadState({storage});
            StateSaver({storage}, loaded).save(loaded.state.value_or(emptyState()));
            QCOMPARE(heldIn(storage.entries[BACKUP_KEY]), 3.0);
        }
    }

    // A primary entry that another writer replaced is parsed before it may become the backup.
    void anEntryWrittenElsewhereIsReadFirst()
    {
        Places p;
        StateSaver saver = p.saver(p.load());
        saver.save(sample(1));
        p.storage.entries[STATE_KEY] = serializeState(sample(7));
        p.storage.writtenElsewhere = true;
        saver.save(sample(8));
        QCOMPARE(heldIn(p.storage.entries[BACKUP_KEY]), 7.0);
        p.storage.entries[STATE_KEY] = "{broken";
        p.storage.writtenElsewhere = true;
        saver.save(sample(9));
        QCOMPARE(heldIn(p.storage.entries[BACKUP_KEY]), 7.0);
    }

    // Nothing could be read, but copies exist: the run starts empty and its saves go beside them,
    // so the unread copies are still there once reading works again.
    void unreadableCopiesAreNeverReplaced()
    {
        Places p;
        p.storage.entries[STATE_KEY] = serializeState(sample(1));
        p.storage.entries[BACKUP_KEY] = serializeState(sample(2));
        p.storage.failReads = true;
        p.live.text = serializeState(sample(3));
        p.live.unreadable = true;

        const LoadResult loaded = p.load();
        QVERIFY(!loaded.state);
        QVERIFY(recoveryNotice(loaded));
        StateSaver saver = p.saver(loaded);
        QCOMPARE(saver.save(sample(4, 1)), (SaveOutcome{false, true}));
        QCOMPARE(saver.save(sample(5, 1)), (SaveOutcome{false, true}));
        QCOMPARE(p.storage.writes, 0);
        QCOMPARE(heldIn(p.live.text), 3.0);
        QCOMPARE(p.live.beside.size(), std::size_t(2));
        QCOMPARE(heldIn(p.live.beside.back()), 5.0);
        QCOMPARE(p.history.beside.size(), std::size_t(1));
        QVERIFY(!p.history.text);

        // With only the primary unreadable and no state file, state.json stays unwritten as well:
        // a newer file would hide the unread primary at the next start.
        Places second;
        second.storage.entries[STATE_KEY] = serializeState(sample(1));
        second.storage.failReads = true;
        second.saver(second.load()).save(sample(6));
        QCOMPARE(second.storage.writes, 0);
        QVERIFY(!second.live.text);
        QCOMPARE(second.live.beside.size(), std::size_t(1));

        // Only the file unreadable (read because the primary entry is damaged): the storage saves
        // as usual, the file's text goes beside.
        p.storage.failReads = false;
        p.storage.entries[STATE_KEY] = "{broken";
        const LoadResult fromBackup = p.load();
        QCOMPARE(fromBackup.state, std::optional(sample(2)));
        QCOMPARE(p.saver(fromBackup).save(sample(7)), (SaveOutcome{true, true}));
        QCOMPARE(heldIn(p.storage.entries[STATE_KEY]), 7.0);
        QCOMPARE(heldIn(p.live.text), 3.0);
    }

    void failingStorageStillWritesTheFile()
    {
        Places p;
        p.storage.failReads = true;
        p.storage.failWrites = true;
        p.saver(LoadResult{}).save(sample(4));
        QCOMPARE(heldIn(p.live.text), 4.0);
        const LoadResult loaded = p.load();
        QCOMPARE(loaded.state, std::optional(sample(4)));
        QCOMPARE(loaded.recovered, std::optional(RecoverySource::File));
    }
};

QTEST_GUILESS_MAIN(PersistenceTest)
#include "tst_persistence.moc"
