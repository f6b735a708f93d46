/*
 * Runs the store against in-memory storage and follows a change from an action, a tick or a bus
 * event into the state, the change signal and the saved copies. Most tests call start and then
 * awaitLoad, because actions given earlier are held back until the saved state is read. Two kinds
 * of time are in play: the clock the store reads, which moves only when a test changes it, and
 * real Qt timers, which need a running event loop. The tests of the autosave and of the tick timer
 * build a second store with one interval shortened.
 */
#include <QSignalSpy>
#include <QtTest/QtTest>

#include "actions.h"
#include "core_support.h"
#include "event_bus.h"
#include "memory_storage.h"
#include "store.h"

using namespace pendra;

namespace {

// A store over in-memory storage with a clock the test moves by hand and short timers.
struct Fixture {
    // The order of the members matters: the store is given the storage, file and bus declared
    // above it, so it must be built after them and destroyed before them.
    support::MemoryStorage storage;
    support::MemoryStateFile file;
    EventBus bus;
    EpochMs now = support::localMs(2026, 3, 10, 9);
    std::vector<RecoveryNotice> notices;
    QStringList refreshes;
    int ids = 0;
    // The callbacks capture this, so a Fixture must stay where it was built. Of the intervals, in
    // milliseconds, the first drives the ticks, the second the autosave and the third the delay of
    // a debounced save; at a minute, the first two do not fire during a short test. Both notice
    // callbacks fill the same list.
    Store store{{storage, &file, &bus, [this] { return now; }, [this] { return "id" + std::to_string(++ids); },
                 [] { return 300.0; }, [this](const RecoveryNotice& n) { notices.push_back(n); },
                 [this](const QString& scope) { refreshes << scope; },
                 [this](const RecoveryNotice& n) { notices.push_back(n); }},
                {60'000, 60'000, 50, 60'000}};
};

TrackerState withRequest(const char* status = "active")
{
    TrackerState s;
    s.requests = {support::request("a", 10, status)};
    return s;
}

}  // namespace

class StoreTest : public QObject {
    Q_OBJECT
private slots:
    void startLoadsAndDropsUndecidedTime()
    {
        Fixture f;
        TrackerState saved = withRequest();
        saved.idleDays = {{"2026-03-09", 5}};
        saved.away = true;
        // The copy in storage cannot be parsed, so the load has to fall back to the file; the one
        // notice expected below names that file as the source.
        f.storage.entries[STATE_KEY] = "{broken";
        f.file.text = serializeState(saved);
        QSignalSpy changed(&f.store, &Store::changed);
        f.store.start();
        f.store.awaitLoad();
        // Equal to a plain withRequest(): the idle seconds and the away flag set above are gone
        // after the load, while the request itself is kept.
        QCOMPARE(f.store.state(), withRequest());
        QCOMPARE(f.notices.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(f.notices[0].message).contains("(souboru state.json)"));
        QCOMPARE(f.refreshes, QStringList{"auto"});
        // The loaded request is active, so no pause has begun.
        QVERIFY(!f.store.ownerVars().pauseStart);
        QVERIFY(changed.wait(1000));  // the loaded state is announced
    }

    // The windows show before the state is read; actions given meanwhile (a link this start was
    // given) wait for it, and a quit meanwhile saves the loaded state, never the empty one.
    void actionsAndTheQuitWaitForTheLoad()
    {
        Fixture f;
        f.storage.entries[STATE_KEY] = serializeState(withRequest("paused"));
        f.store.start();
        QVERIFY(!f.store.loaded());
        QVERIFY(f.store.state().requests.empty());
        // Request "a" exists only in the saved state, so this can take effect only if it runs
        // after the load; run at once, it would find an empty list.
        f.store.dispatch("resumeRow", {{"id", "a"}});
        f.store.dispatch("activateAssignable", {{"tno", "T2"}});
        f.store.dispatch("activateAssignable", {{"tno", "T3"}});
        f.store.perform(
            [](auto& state, auto& context) {
                return activateAssignable(state, context, {"T4", "", "", ""});
            },
            true);
        QTRY_VERIFY_WITH_TIMEOUT(f.store.loaded(), 2000);
        // The one loaded request plus T2, T3 and T4, in the order in which they were given.
        QCOMPARE(f.store.state().requests.size(), std::size_t(4));
        QCOMPARE(f.store.state().requests[3].tno, "T4");
        QVERIFY(f.store.state().requests[0].isActive());

        Fixture quitting;
        quitting.storage.entries[STATE_KEY] = serializeState(withRequest());
        quitting.store.start();
        // Called straight after start, with no awaitLoad, so the final save itself has to finish
        // the load before it writes.
        QVERIFY(quitting.store.finalSave().saved());
        QCOMPARE(stateFromJson(nlohmann::json::parse(*quitting.file.current())), std::optional(withRequest()));
    }

    void twoDispatchesInOneTurnNotifyOnce()
    {
        Fixture f;
        f.store.start();
        f.store.awaitLoad();
        QSignalSpy changed(&f.store, &Store::changed);
        // The announcement of the load arrives only once the event loop runs; it is taken and
        // cleared here so that it is not counted with the dispatches below.
        QVERIFY(changed.wait(1000));
        changed.clear();
        f.store.dispatch("activateAssignable", {{"tno", "T1"}});
        f.store.dispatch("snooze", {{"minutes", 5}});
        QCOMPARE(changed.size(), 0);  // not before the turn ends
        QVERIFY(changed.wait(1000));
        // Leaves time for a second signal to show up, which the count of one would then catch.
        QTest::qWait(20);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.store.state().requests.size(), std::size_t(1));
        QVERIFY(f.store.state().snoozeUntil);
        QTest::ignoreMessage(QtCriticalMsg, "unknown action \"explode\": nothing done");  // and is reported
        f.store.dispatch("explode");
        QTest::qWait(20);
        QCOMPARE(changed.size(), 1);  // an unknown action changes nothing
    }

    void savingActionsAreDebouncedOthersWaitForTheAutosave()
    {
        Fixture f;
        f.store.start();
        f.store.awaitLoad();
        f.store.dispatch("activateAssignable", {{"tno", "T1"}});
        f.store.dispatch("togglePause");
        // Nothing is written during the dispatch itself; the save comes from a timer, after the
        // event loop has run.
        QVERIFY(!f.storage.entry(STATE_KEY));
        QTRY_VERIFY_WITH_TIMEOUT(f.file.current(), 1000);
        QCOMPARE(f.storage.writeCount(), 3);  // both changes in one save: the (empty) history twice, then the state
        QVERIFY(f.storage.entry(HISTORY_KEY));
        QVERIFY(f.storage.entry(STATE_KEY)->find("\"paused\":true") != std::string::npos);
        QCOMPARE(f.file.current(), f.storage.entry(STATE_KEY));

        f.store.dispatch("dismissPause");  // not a saving action: it waits for the autosave
        const int writes = f.storage.writeCount();
        // Four times the 50 ms of the debounce but far less than the autosave's minute, so a
        // debounced save would show here and the autosave cannot.
        QTest::qWait(200);
        QCOMPARE(f.storage.writeCount(), writes);
    }

    void theAutosaveTakesEveryChange()
    {
        Fixture f;
        // A separate store with no file and no bus, on the storage of a fixture whose own store is
        // not started. Its autosave runs after 100 ms, and as dismissPause starts no debounced
        // save, the entry awaited below comes from the autosave.
        Store store({f.storage,
                     nullptr,
                     nullptr,
                     [&f] { return f.now; },
                     [] { return newId(); },
                     [] { return 1200.0; },
                     {},
                     {}},
                    {60'000, 100, 50, 60'000});
        store.start();
        store.awaitLoad();
        store.dispatch("dismissPause");
        QTRY_VERIFY_WITH_TIMEOUT(f.storage.entry(STATE_KEY), 2000);
    }

    void pauseTransitionsFollowTheClock()
    {
        Fixture f;
        f.store.start();
        f.store.awaitLoad();
        QCOMPARE(f.store.ownerVars().pauseStart, std::optional(f.now));  // nothing active: a pause runs
        f.now += 95'000;
        f.store.dispatch("tick");
        // The length of a pause is the difference between clock readings: 95,000 ms later, a
        // single tick shows 95 seconds.
        QCOMPARE(f.store.state().pauseLive, 95.0);
        f.store.dispatch("activateAssignable", {{"tno", "T1"}});
        // Activating a request ends the pause and books its 95 seconds on the current day.
        QCOMPARE(f.store.state().pauseDays, (DaySeconds{{"2026-03-10", 95}}));
        f.store.dispatch("tick");
        // Held time is counted by ticks, not by the clock: one tick adds one second although the
        // clock has not moved.
        QCOMPARE(f.store.state().requests[0].held, 1.0);
        f.store.dispatch("togglePause");
        f.now += 1'000;
        f.store.dispatch("tick");
        // The new pause counts from its own start, giving 1 and not 96, and a tick during it adds
        // nothing to the request's held time.
        QCOMPARE(f.store.state().pauseLive, 1.0);
        QCOMPARE(f.store.state().requests[0].held, 1.0);
    }

    void busEventsReachTheStore()
    {
        Fixture f;
        f.storage.entries[STATE_KEY] = serializeState(withRequest());
        f.store.start();
        f.store.awaitLoad();
        f.store.dispatch("pauseRow", {{"id", "a"}});
        QCOMPARE(f.store.state().requests[0].status, std::string("paused"));
        f.store.dispatch("resumeRow", {{"id", "a"}});
        emit f.bus.idleSeconds(400);
        // A running count is kept as live time only; the 0 that follows ends the stretch and moves
        // its 400 seconds to the day.
        QCOMPARE(f.store.state().idleLive, 400.0);
        emit f.bus.idleSeconds(0);
        QCOMPARE(f.store.state().idleDays, (DaySeconds{{"2026-03-10", 400}}));
        emit f.bus.awaySeconds(30);
        QVERIFY(f.store.state().away);
        emit f.bus.awaySeconds(0);
        QCOMPARE(f.store.state().awayDays, (DaySeconds{{"2026-03-10", 30}}));
        emit f.bus.refreshNames("manual");
        emit f.bus.refreshNames("auto");
        // The first "auto" comes from the load, the other two from the bus.
        QCOMPARE(f.refreshes, (QStringList{"auto", "manual", "auto"}));
    }

    void ticksRunOnTheTimer()
    {
        Fixture f;
        f.storage.entries[STATE_KEY] = serializeState(withRequest());
        Store fast({f.storage,
                    nullptr,
                    nullptr,
                    [&f] { return f.now; },
                    [] { return newId(); },
                    [] { return 1200.0; },
                    {},
                    {}},
                   {20, 60'000, 50, 60'000});
        fast.start();
        fast.awaitLoad();
        // The clock stands still here, so the increase can come only from ticks: starting from 10,
        // reaching 13 takes three of them, 20 ms apart.
        QTRY_VERIFY_WITH_TIMEOUT(fast.state().requests[0].held >= 13, 2000);
    }

    void theFinalSaveWaitsForTheDisk()
    {
        Fixture f;
        f.store.start();
        f.store.awaitLoad();
        f.store.dispatch("activateAssignable", {{"tno", "T1"}});
        // The outcome names the storage first and the file second. The entry is read on the next
        // line without running the event loop, so the write must be complete when finalSave
        // returns.
        QCOMPARE(f.store.finalSave(), (SaveOutcome{true, true}));
        QVERIFY(f.storage.entry(STATE_KEY)->find("T1") != std::string::npos);
        QVERIFY(f.notices.empty());
    }

    void aFinalSaveThatReachesNoCopyIsReported()
    {
        Fixture f;
        f.store.start();
        f.store.awaitLoad();
        f.storage.failWrites = true;
        f.file.failWrites = true;
        // Both copies refuse the write, and that alone raises a notice; once one of them succeeds,
        // the count of notices stays at one.
        QCOMPARE(f.store.finalSave(), (SaveOutcome{false, false}));
        QCOMPARE(f.notices.size(), std::size_t(1));
        QCOMPARE(f.notices[0].title, std::string("Pendra — uložení dat"));
        f.file.failWrites = false;
        QCOMPARE(f.store.finalSave(), (SaveOutcome{false, true}));  // the file alone keeps the data
        QCOMPARE(f.notices.size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(StoreTest)
#include "tst_store.moc"
