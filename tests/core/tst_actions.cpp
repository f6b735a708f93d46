/*
 * Checks the action dispatcher from the outside: a test builds a TrackerState, sends an action
 * name with JSON arguments through dispatch and compares the Step that comes back. An empty next
 * in that Step means the action was refused, while an unchanged copy means it was accepted without
 * effect, and the tests keep the two apart. The input state is passed as const, so one fixture can
 * serve several independent calls; where a sequence matters, the result is assigned back. The last
 * test covers the selectors, which derive totals and status from the same states.
 */
#include "actions.h"
#include "core_support.h"
#include "selectors.h"

using namespace pendra;
using support::request;

namespace {

// A fixed clock, so that expectations such as the day 2026-03-10 and the snooze and pause times
// can be written as exact values.
const EpochMs NOW = support::localMs(2026, 3, 10, 14, 0, 0);

// Tests address these requests by position: index 0 is active with 100 held seconds, index 1 is
// paused with 50. Total 150, active 100; changing either number breaks the worked values further
// down.
TrackerState twoRequests()
{
    TrackerState s;
    s.requests = {request("a", 100), request("b", 50, "paused")};
    return s;
}

// Gives back the raw Step, so it is the one to use when a refusal is expected. The arguments must
// be well-formed JSON even in tests of bad arguments, because a parse error would throw before
// dispatch is reached.
Step run(const TrackerState& state, const char* name, const char* args = "{}",
         Context context = support::contextAt(NOW))
{
    return dispatch(state, name, Json::parse(args), context);
}

// For actions that must be accepted. It drops the rest of the Step, so a test that needs vars has
// to call run instead.
TrackerState after(const TrackerState& state, const char* name, const char* args = "{}")
{
    const Step step = run(state, name, args);
    // Dereferencing an empty optional is undefined, and a QVERIFY here could only return from this
    // helper, not from the test. Aborting the whole program names the action at once.
    if (!step.next)
        qFatal("action %s changed nothing", name);
    return *step.next;
}

}  // namespace

// Qt Test runs the private slots in order of declaration and feeds each slot the rows of its
// namesake ending in _data. No slot leaves state behind for the next one.
class ActionsTest : public QObject {
    Q_OBJECT
private slots:
    // The rows cover an unknown name, a missing field, a wrong JSON type, an unknown key and an
    // empty list. In each case the dispatcher must refuse, not fall back to a default value.
    void unknownNameAndUnusableArgumentsChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::newRow("unknown name") << "explode"
                                      << "{}";
        QTest::newRow("snooze without minutes") << "snooze"
                                                << "{}";
        // A number given as text is not converted: "5" is refused just like a missing value.
        QTest::newRow("snooze minutes as text") << "snooze"
                                                << R"({"minutes":"5"})";
        QTest::newRow("pauseRow id as number") << "pauseRow"
                                               << R"({"id":1})";
        QTest::newRow("setAbsolute without seconds") << "setAbsolute"
                                                     << R"({"id":"a"})";
        // The selection lacks its amount. A malformed selection is refused, whereas a well-formed
        // one with an unknown id is merely skipped, as commitBulk shows.
        QTest::newRow("commitBulk bad selection") << "commitBulk"
                                                  << R"({"selections":[{"id":"a"}],"finish":true})";
        QTest::newRow("commitIdleDays not a map") << "commitIdleDays"
                                                  << R"({"days":[1]})";
        QTest::newRow("args not an object") << "pauseRow"
                                            << R"(["a"])";
        // Here an unknown id is a refusal, unlike pauseRow, which answers an unknown id with an
        // unchanged copy.
        QTest::newRow("commitSingle unknown id") << "commitSingle"
                                                 << R"({"id":"zz","amount":5,"mode":"finish"})";
        QTest::newRow("activate unknown history") << "activate"
                                                  << R"({"tno":"T404"})";
        QTest::newRow("applyNameUpdates empty") << "applyNameUpdates"
                                                << R"({"updates":[]})";
    }
    void unknownNameAndUnusableArgumentsChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        // The temporary byte arrays live until the end of this full expression, so the pointers
        // stay valid during run. Storing constData() in a variable first would leave it dangling.
        const Step step = run(twoRequests(), name.toUtf8().constData(), args.toUtf8().constData());
        QVERIFY(!step.next);
    }

    void saveColumn()
    {
        // A tick changes held time and still does not ask for an early save. An unknown name
        // answers false too, so false does not mean the action exists.
        for (const char* name : {"tick", "dismissIdle", "dismissAway", "dismissPause", "explode"})
            QVERIFY2(!savesSoon(name), name);
        for (const char* name :
             {"togglePause", "snooze", "commitSingle", "openLink", "applyNameUpdates", "commitAwayDays"})
            QVERIFY2(savesSoon(name), name);
        // Being an action and being saved soon are separate questions: tick is the first but not
        // the second.
        QVERIFY(isAction("tick"));
        QVERIFY(!isAction("cs:state"));
    }

    // One state is carried through the steps, because the outcome of the second togglePause
    // depends on the snooze set before the first.
    void pauseAndSnooze()
    {
        TrackerState s = twoRequests();
        s = after(s, "snooze", R"({"minutes":10})");
        // 10 minutes are 10 * 60 * 1000 = 600000 ms on top of the context's time. The double holds
        // whole milliseconds of this size exactly, so an exact comparison works.
        QCOMPARE(s.snoozeUntil, std::optional<double>(double(NOW) + 600'000));
        s = after(s, "togglePause");
        QVERIFY(s.paused);
        QVERIFY(s.snoozeUntil);  // pausing keeps an earlier snooze
        s = after(s, "togglePause");
        QVERIFY(!s.paused);
        QVERIFY(!s.snoozeUntil);  // resuming clears it
    }

    void rowStatus()
    {
        const TrackerState s = twoRequests();
        QCOMPARE(after(s, "pauseRow", R"({"id":"a"})").requests[0].status, std::string("paused"));
        QCOMPARE(after(s, "resumeRow", R"({"id":"b"})").requests[1].status, std::string("active"));
        QCOMPARE(after(s, "pauseRow", R"({"id":"zz"})"), s);  // unknown id: an unchanged copy
        // Soloing needs all three statuses: the active request is paused, the paused one named by
        // id becomes active, and the historical one must not be turned into a paused one.
        TrackerState three = s;
        three.requests.push_back(request("h", 5, "historical"));
        const TrackerState solo = after(three, "soloRow", R"({"id":"b"})");
        QCOMPARE(solo.requests[0].status, std::string("paused"));
        QCOMPARE(solo.requests[1].status, std::string("active"));
        QCOMPARE(solo.requests[2].status, std::string("historical"));
    }

    void heldEdits()
    {
        TrackerState s = twoRequests();
        s.requests.push_back(request("h", 1000, "historical"));
        QCOMPARE(after(s, "setAbsolute", R"({"id":"a","seconds":30})").requests[0].held, 30.0);
        // The shares are taken of a and b together: 150 * 0.2 = 30 for a, and the other 120 go to
        // b although it is paused.
        const TrackerState shared = after(s, "redistribute", R"({"id":"a","share":0.2})");
        QCOMPARE(shared.requests[0].held, 30.0);
        QCOMPARE(shared.requests[1].held, 120.0);
        QCOMPARE(shared.requests[2].held, 1000.0);  // historical requests take no part
        // Each value is clamped by itself and the partner is not adjusted: -4 becomes 0 while 154
        // stays, so the pair's sum grows from 150 to 154.
        const TrackerState pair = after(s, "redistributePair", R"({"idA":"a","idB":"b","heldA":-4,"heldB":154})");
        QCOMPARE(pair.requests[0].held, 0.0);
        QCOMPARE(pair.requests[1].held, 154.0);
    }

    void dayEdits()
    {
        const TrackerState s = twoRequests();
        QCOMPARE(after(s, "toggleDay", R"({"id":"a","date":"2026-03-10"})"), s);  // the only day stays
        // The earlier date is put in front, which is why the next checks find it at days[0]. It
        // starts with weight 1, like the day already there.
        const TrackerState two = after(s, "toggleDay", R"({"id":"a","date":"2026-03-09"})");
        QCOMPARE(two.requests[0].days.size(), std::size_t(2));
        // 1 + 0.25 = 1.25; equalizing then brings both weights back to 1, which makes the list
        // equal to the one before the adjustment.
        const TrackerState heavier = after(two, "adjustDayWeight", R"({"id":"a","date":"2026-03-09","delta":0.25})");
        QCOMPARE(heavier.requests[0].days[0].weight, 1.25);
        QCOMPARE(after(heavier, "equalizeDays", R"({"id":"a"})").requests[0].days, two.requests[0].days);
    }

    // In the last two columns -1 means "do not check": a finished request has no held time left to
    // look at, and a continued one makes no history entry.
    void commitSingle_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("requestsLeft");
        QTest::addColumn<double>("heldLeft");
        QTest::addColumn<double>("historyLogged");
        // Only what is held can be logged: 150 is cut to 100 and nothing remains. In the next row
        // 100 - 40 leaves 60.
        QTest::newRow("continue, more than held") << "continue" << 150.0 << 2 << 0.0 << -1.0;
        QTest::newRow("continue, part") << "continue" << 40.0 << 2 << 60.0 << -1.0;
        // The 7 seconds logged earlier count as well: 7 + 40 = 47. Finishing without time leaves
        // the amount out and records just the 7.
        QTest::newRow("finish") << "finish" << 40.0 << 1 << -1.0 << 47.0;
        QTest::newRow("finish without time") << "finishNoTime" << 40.0 << 1 << -1.0 << 7.0;
    }
    void commitSingle()
    {
        QFETCH(QString, mode);
        QFETCH(double, amount);
        QFETCH(int, requestsLeft);
        QFETCH(double, heldLeft);
        QFETCH(double, historyLogged);
        TrackerState s = twoRequests();
        s.requests[0].logged = 7;
        // Two days other than today, so that the check below can tell a day list restarted at
        // today from one left as it was.
        s.requests[0].days = {{"2026-03-01", 1}, {"2026-03-02", 1}};
        const Json args = {{"id", "a"}, {"amount", amount}, {"mode", mode.toStdString()}};
        const TrackerState next = *dispatch(s, "commitSingle", args, support::contextAt(NOW)).next;
        QCOMPARE(int(next.requests.size()), requestsLeft);
        // The request at index 0 is still "a" only when it was continued. After a finish, "b" has
        // moved there.
        if (heldLeft >= 0) {
            QCOMPARE(next.requests[0].held, heldLeft);
            // The extra parentheses keep the commas of the braced list from being read as separate
            // macro arguments.
            QCOMPARE(next.requests[0].days, (std::vector<DayWeight>{{"2026-03-10", 1}}));
        }
        if (historyLogged >= 0)
            QCOMPARE(next.history.entries(), (std::vector<HistoryEntry>{{"Ta", "Projekt a", "Požadavek a", std::nullopt,
                                                                         historyLogged, "2026-03-10"}}));
    }

    void commitBulk()
    {
        TrackerState s = twoRequests();
        // An entry with the same tno as request "a", so finishing has to merge instead of adding a
        // second entry.
        s.history = {HistoryEntry{"Ta", "Old", "Old", "t", 3, "2026-01-01"}};
        // The unknown id "zz" is skipped and the valid selection beside it is still committed.
        const TrackerState kept =
            after(s, "commitBulk", R"({"selections":[{"id":"a","amount":10},{"id":"zz","amount":5}],"finish":false})");
        QCOMPARE(kept.requests[0].held, 0.0);  // the rest is discarded
        QCOMPARE(kept.requests[0].logged, 10.0);
        QCOMPARE(kept.requests[1], s.requests[1]);
        const TrackerState done =
            after(s, "commitBulk", R"({"selections":[{"id":"a","amount":10},{"id":"b","amount":50}],"finish":true})");
        QVERIFY(done.requests.empty());
        QCOMPARE(done.history.size(), std::size_t(2));
        // The merged entry takes project, description and date from the request, keeps the old
        // task "t" and adds up the time: 3 + 10 = 13.
        QCOMPARE(done.history[0], (HistoryEntry{"Ta", "Projekt a", "Požadavek a", "t", 13, "2026-03-10"}));
        QCOMPARE(done.history[1].logged, 50.0);
    }

    // Activation moves an entry: it leaves the history and returns as a request that carries its
    // logged time along.
    void activateFromHistory()
    {
        TrackerState s = twoRequests();
        s.history = {HistoryEntry{"t1", "P", "D", std::nullopt, 30, "2026-03-01"}};
        // A request whose tno differs from the history entry only in case. It must be neither
        // reused nor changed.
        s.requests.push_back(request("T1", 0));
        s.requests.back().tno = "T1";
        const TrackerState next = after(s, "activate", R"({"tno":"t1"})");
        QVERIFY(next.history.empty());
        QCOMPARE(next.requests.size(), std::size_t(4));  // history lookups are exact: t1 beside T1
        QCOMPARE(next.requests[3].id, std::string("n1"));
        QCOMPARE(next.requests[3].logged, 30.0);
        QVERIFY(!next.requests[3].task);
        const TrackerState solo = after(s, "soloActivate", R"({"tno":"t1"})");
        QCOMPARE(activeRequests(solo).size(), std::size_t(1));
        QCOMPARE(activeRequests(solo)[0].tno, std::string("t1"));
        // "T1" exists as a request but not in the history under that spelling, so the action is
        // refused.
        QVERIFY(!run(s, "soloActivate", R"({"tno":"T1"})").next);
    }

    // Unlike activation from history, removal ignores case, and it clears the requests and the
    // history in one action.
    void removeByTnoIgnoresCase()
    {
        TrackerState s = twoRequests();
        s.requests[0].tno = "T5";
        s.history = {HistoryEntry{"T5", "P", "D", std::nullopt, 1, "2026-03-01"}};
        const TrackerState next = after(s, "removeByTno", R"({"tno":"t5"})");
        QCOMPARE(next.requests.size(), std::size_t(1));
        QVERIFY(next.history.empty());
    }

    void activateAssignable()
    {
        TrackerState s = twoRequests();
        s.requests[0].tno = "T5";
        s.requests[1].tno = "T6";
        // The tno is trimmed and matched without regard to case. The request is already active, so
        // nothing changes, and the given project does not overwrite its own.
        QCOMPARE(after(s, "activateAssignable", R"({"tno":" t5 ","project":"X"})"), s);
        QCOMPARE(after(s, "activateAssignable", R"({"tno":"t6"})").requests[1].status, std::string("active"));
        // Without a match a request is appended under the trimmed tno, with today as its only day.
        // A missing task is stored as an empty string, not as an absent value.
        const TrackerState added = after(s, "activateAssignable", R"({"tno":" T7 ","project":"P","desc":"D"})");
        QCOMPARE(added.requests.size(), std::size_t(3));
        QCOMPARE(added.requests[2].tno, std::string("T7"));
        QCOMPARE(added.requests[2].task, std::optional<std::string>(""));
        QCOMPARE(added.requests[2].days, (std::vector<DayWeight>{{"2026-03-10", 1}}));
        const TrackerState solo = after(s, "soloActivateAssignable", R"({"tno":"T6","task":"Úkol"})");
        QCOMPARE(solo.requests[0].status, std::string("paused"));
        QCOMPARE(solo.requests[1].status, std::string("active"));
    }

    void openLink()
    {
        TrackerState s = twoRequests();
        s.paused = true;
        s.snoozeUntil = 5;
        // Opening a link resumes a paused tracker and, as resuming does elsewhere, clears the
        // snooze. With solo, the new request at index 2 is the only active one.
        TrackerState next = after(s, "openLink", R"({"tno":"T9","project":"P","desc":"D","task":"U","solo":true})");
        QVERIFY(!next.paused);
        QVERIFY(!next.snoozeUntil);
        QCOMPARE(activeRequests(next).size(), std::size_t(1));
        QCOMPARE(next.requests[2].task, std::optional<std::string>("U"));
        s.paused = false;
        // The tno alone is enough. Without solo the request "a" stays active beside the new one,
        // which makes two.
        next = after(s, "openLink", R"({"tno":"T9"})");
        QCOMPARE(next.snoozeUntil, std::optional<double>(5));  // a running tracker keeps its snooze
        QCOMPARE(activeRequests(next).size(), std::size_t(2));
    }

    void applyNameUpdates()
    {
        TrackerState s = twoRequests();
        s.requests[0].tno = "T5";
        s.requests[0].task = "old";
        // Spelled in lower case while the request has "T5": an update must reach both, whatever
        // the case.
        s.history = {HistoryEntry{"t5", "P", "D", std::nullopt, 1, "2026-03-01"}};
        // Two updates for the same tno, differing in case. The later one wins as a whole:
        // "Ignored" from the first does not fill in the project the second lacks.
        const TrackerState next =
            after(s, "applyNameUpdates",
                  R"({"updates":[{"tno":"t5","project":"Ignored"},{"tno":"T5","desc":"Nový","task":"Úkol"}]})");
        QCOMPARE(next.requests[0].project, std::string(""));  // a missing project clears it
        QCOMPARE(next.requests[0].desc, std::string("Nový"));
        QCOMPARE(next.requests[0].task, std::optional<std::string>("Úkol"));
        QCOMPARE(next.history[0].task, std::optional<std::string>("Úkol"));
        QCOMPARE(next.requests[1], s.requests[1]);
    }

    void tick()
    {
        TrackerState s = twoRequests();
        s.requests.push_back(request("c", 0));
        s.history = {HistoryEntry{"T9", "P", "D", std::nullopt, 1, "2026-03-01"}};
        // One second is shared by the two active requests, 0.5 each: 100 becomes 100.5 and 0
        // becomes 0.5, while the paused one stays at 50.
        Step step = run(s, "tick");
        QCOMPARE(step.next->requests[0].held, 100.5);
        QCOMPARE(step.next->requests[2].held, 0.5);
        QCOMPARE(step.next->requests[1].held, 50.0);
        // A tick passes the history on without copying it, however long it is.
        QCOMPARE(&step.next->history.entries(), &s.history.entries());

        // Not logging: the live pause count follows the wall clock from the pause start.
        s.paused = true;
        Context context = support::contextAt(NOW);
        // 61600 ms are 61.6 s, and the live count is rounded to 62, not cut to 61.
        context.vars.pauseStart = NOW - 61'600;
        step = run(s, "tick", "{}", context);
        QCOMPARE(step.next->pauseLive, 62.0);
        QCOMPARE(step.next->requests, s.requests);
        // With no pause start set by the test, the tick takes the current time as the start,
        // returns it in vars and counts from 0.
        step = run(s, "tick");
        QCOMPARE(step.vars.pauseStart, std::optional<EpochMs>(NOW));
        QCOMPARE(step.next->pauseLive, 0.0);

        // Away: nothing unless a snooze countdown needs a refresh.
        s.paused = false;
        s.away = true;
        QVERIFY(!run(s, "tick").next);
        s.snoozeUntil = double(NOW) + 1000;
        // The result equals the input: the action is accepted only so that the countdown gets its
        // refresh, and no time is added while away.
        QCOMPARE(*run(s, "tick").next, s);
    }

    void selectors()
    {
        TrackerState s = twoRequests();
        s.requests.push_back(request("h", 1000, "historical"));
        // The 1000 seconds of the historical request are left out of the total: 100 + 50 = 150.
        QCOMPARE(totalHeld(s), 150.0);
        QCOMPARE(activeHeld(s), 100.0);
        QVERIFY(!notLogging(s));
        QCOMPARE(pauseStatus(s), (PauseStatus{false, false, false, "Loguje se", "var(--accent)"}));
        s.away = true;
        QVERIFY(!notLogging(s));  // being away does not count
        s.paused = true;
        QCOMPARE(pauseStatus(s), (PauseStatus{false, true, false, "Pozastaveno", "var(--danger)"}));
        // Being away does not silence the alert while the tracker is paused; a snooze does.
        QVERIFY(shouldAlert(s, NOW));
        // The snooze ends at its own timestamp: silent at NOW, alerting again at exactly NOW + 1.
        s.snoozeUntil = double(NOW) + 1;
        QVERIFY(!shouldAlert(s, NOW));
        QVERIFY(shouldAlert(s, NOW + 1));
        s.paused = false;
        // With its only active request paused, the tracker logs nothing although it is not paused
        // itself. The status then reports the missing request, not a pause.
        s.requests[0].status = "paused";
        QVERIFY(notLogging(s));
        QCOMPARE(pauseStatus(s), (PauseStatus{true, true, true, "Žádný aktivní požadavek", "var(--danger)"}));
    }
};

// The class is declared in a .cpp file, so its moc file has to be included after it, or the
// program does not link.
QTEST_GUILESS_MAIN(ActionsTest)
#include "tst_actions.moc"
