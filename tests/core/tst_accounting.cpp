/*
 * Tests how idle, away and pause time is counted, booked by day and applied to requests. The Owner
 * fixture plays the store: it passes its state and context to the handlers and takes over what
 * they return, so a test reads as a series of reports, actions and clock changes. A period is live
 * while it runs and is normally booked under a day when it ends.
 */
#include "accounting.h"
#include "actions.h"
#include "core_support.h"

using namespace pendra;
using support::localMs;
using support::request;

namespace {

TrackerState logging()
{
    TrackerState s;
    s.requests = {request("a", 100)};
    return s;
}

// Feeds the owner's handlers as the store does: state and owner variables carry over.
struct Owner {
    TrackerState state = logging();
    Context context = support::contextAt(localMs(2026, 3, 10, 9));

    void take(const Step& step)
    {
        // An empty next means that the handler changed nothing, so the state stays; the owner
        // variables are taken over in either case.
        if (step.next)
            state = *step.next;
        context.vars = step.vars;
    }
    void idle(double seconds, double threshold = 1200) { take(onIdleSecs(state, seconds, threshold, context)); }
    void awaySecs(double seconds) { take(onAwaySecs(state, seconds, context)); }
    void action(const char* name, const Json& args = Json::object()) { take(dispatch(state, name, args, context)); }
    void at(EpochMs now)
    {
        context.now = now;
        context.today = todayKey(now);
    }
};

}  // namespace

class AccountingTest : public QObject {
    Q_OBJECT
private slots:
    void idlePeriodIsBookedWhenInputResumes()
    {
        Owner owner;
        // 600 seconds are below the threshold of 1200 and show nothing; at 1200 the whole run is
        // live, not just the part beyond the threshold, and 1499.6 is rounded to 1500.
        owner.idle(600);
        QCOMPARE(owner.state.idleLive, 0.0);
        owner.idle(1200);
        QCOMPARE(owner.state.idleLive, 1200.0);
        owner.idle(1499.6);
        QCOMPARE(owner.state.idleLive, 1500.0);
        owner.idle(0);
        QCOMPARE(owner.state.idleLive, 0.0);
        QCOMPARE(owner.state.idleDays, (DaySeconds{{"2026-03-10", 1500}}));
        QCOMPARE(idleTotal(owner.state), 1500.0);
        QCOMPARE(owner.state.requests[0].held, 100.0);  // the tick went on counting meanwhile

        owner.idle(1000);  // shorter than the threshold: nothing booked
        owner.idle(0);
        QCOMPARE(owner.state.idleDays, (DaySeconds{{"2026-03-10", 1500}}));
    }

    void awayDropsTheIdleRunAndIsBookedOnReturn()
    {
        Owner owner;
        // A threshold of 300 makes 600 seconds idle at once. Both idle runs are dropped by the
        // away reports that follow, so only the 900 away seconds get booked.
        owner.idle(600, 300);
        QCOMPARE(owner.state.idleLive, 600.0);
        owner.awaySecs(5);
        QVERIFY(owner.state.away);
        QCOMPARE(owner.state.idleLive, 0.0);
        owner.idle(601, 300);
        QCOMPARE(owner.state.idleLive, 601.0);
        owner.awaySecs(900);
        owner.awaySecs(0);
        QVERIFY(!owner.state.away);
        QCOMPARE(owner.state.awayDays, (DaySeconds{{"2026-03-10", 900}}));
        QCOMPARE(awayTotal(owner.state), 900.0);
        QVERIFY(owner.state.idleDays.empty());
    }

    void notLoggingIgnoresReportsButClosesOpenPeriods()
    {
        Owner owner;
        owner.idle(1300);
        owner.awaySecs(10);
        owner.action("pauseRow", {{"id", "a"}});
        // With the only request paused nothing is logged any more, so this report ends the away
        // period and books neither its 10 nor its 20 seconds.
        owner.awaySecs(20);
        QVERIFY(!owner.state.away);
        QVERIFY(owner.state.awayDays.empty());  // cleared without booking
        owner.idle(1400);
        QVERIFY(owner.state.idleDays.empty());  // the run was dropped when the session locked
        const TrackerState before = owner.state;
        owner.idle(5000);
        owner.awaySecs(5000);
        QCOMPARE(owner.state, before);
    }

    void idleRunLiveWhenLoggingStopsIsBookedAtNextReport()
    {
        Owner owner;
        owner.idle(1300);
        owner.action("togglePause");
        QCOMPARE(owner.state.idleLive, 1300.0);
        // Stopping leaves the run live; the next report closes it with the 1300 seconds reached
        // while logging, not the 1301 it brings.
        owner.idle(1301);
        QCOMPARE(owner.state.idleLive, 0.0);
        QCOMPARE(owner.state.idleDays, (DaySeconds{{"2026-03-10", 1300}}));
    }

    void pauseOverMidnightIsBookedOnTheSecondDay()
    {
        Owner owner;
        owner.at(localMs(2026, 3, 10, 23, 50));
        owner.action("togglePause");
        QCOMPARE(owner.context.vars.pauseStart, std::optional<EpochMs>(localMs(2026, 3, 10, 23, 50)));
        // From 23:50 to 0:20 are 30 minutes, 1800 seconds. They are not split at midnight: all go
        // to the day on which the pause ends.
        owner.at(localMs(2026, 3, 11, 0, 20));
        owner.action("tick");
        QCOMPARE(owner.state.pauseLive, 1800.0);
        owner.action("togglePause");
        QCOMPARE(owner.state.pauseDays, (DaySeconds{{"2026-03-11", 1800}}));
        QCOMPARE(owner.state.pauseLive, 0.0);
        QVERIFY(!owner.context.vars.pauseStart);
    }

    void shortPauseBooksNothing()
    {
        Owner owner;
        owner.action("togglePause");
        // A pause of 0.4 seconds leaves no entry, not even one of zero.
        owner.at(owner.context.now + 400);
        owner.action("togglePause");
        QVERIFY(owner.state.pauseDays.empty());
    }

    void pauseCardActions()
    {
        Owner owner;
        owner.action("togglePause");
        owner.at(owner.context.now + 60'000);
        owner.action("tick");
        QCOMPARE(pauseTotal(owner.state), 60.0);
        const EpochMs applied = owner.context.now;
        owner.action("applyPause", {{"amount", 60}});
        QCOMPARE(owner.state.requests[0].held, 160.0);
        QCOMPARE(owner.state.pauseLive, 0.0);
        QCOMPARE(owner.context.vars.pauseStart, std::optional<EpochMs>(applied));  // still paused: starts again
        owner.at(applied + 5000);
        owner.action("tick");
        QCOMPARE(owner.state.pauseLive, 5.0);

        // Committing replaces the booked days with the given ones and clears the 5 live seconds.
        owner.action("commitPauseDays", {{"days", {{"2026-03-09", 30}}}});
        QCOMPARE(owner.state.pauseDays, (DaySeconds{{"2026-03-09", 30}}));
        QCOMPARE(owner.state.pauseLive, 0.0);
        owner.action("dismissPause");
        QVERIFY(owner.state.pauseDays.empty());
    }

    void applyPauseWithoutActiveRequestChangesNothing()
    {
        Owner owner;
        owner.state.requests[0].status = "paused";
        owner.state.pauseDays = {{"2026-03-09", 30}};
        // Without an active request there is nothing to receive the time, so no new state comes
        // back and the booked 30 seconds stay.
        QVERIFY(!dispatch(owner.state, "applyPause", {{"amount", 30}}, owner.context).next);
    }

    void idleAndAwayCardActions()
    {
        Owner owner;
        owner.state.requests.push_back(request("b", 10));
        owner.idle(1300);
        // Applying idle time takes it away from the requests: half of 40 is 20 each, but b holds
        // only 10, so a gives 30 and goes from 100 to 70.
        owner.action("applyIdle", {{"amount", 40}});
        QCOMPARE(owner.state.requests[0].held, 70.0);  // what the small request cannot give comes from the other
        QCOMPARE(owner.state.requests[1].held, 0.0);
        QCOMPARE(owner.context.vars.idleRun, 0.0);
        QCOMPARE(owner.state.idleLive, 0.0);

        owner.state.awayDays = {{"2026-03-09", 100}};
        owner.context.vars.awayRun = 7;
        // Away time is added instead, 50 to each request: 70 becomes 120 and 0 becomes 50.
        owner.action("applyAway", {{"amount", 100}});
        QCOMPARE(owner.state.requests[0].held, 120.0);
        QCOMPARE(owner.state.requests[1].held, 50.0);
        QVERIFY(owner.state.awayDays.empty());
        QCOMPARE(owner.context.vars.awayRun, 0.0);

        owner.action("commitIdleDays", {{"days", {{"2026-03-08", 12}}}});
        QCOMPARE(owner.state.idleDays, (DaySeconds{{"2026-03-08", 12}}));
        owner.action("commitAwayDays", {{"days", {{"2026-03-08", 13}}}});
        QCOMPARE(owner.state.awayDays, (DaySeconds{{"2026-03-08", 13}}));
    }

    void firstStartRunsAPauseUntilTheFirstRequest()
    {
        const EpochMs start = localMs(2026, 3, 10, 8);
        Owner owner;
        owner.at(start);
        // No saved state means a fresh one with a pause running from the start; activating the
        // first request 90 seconds later ends that pause and books it.
        owner.take(startUp(std::nullopt, owner.context));
        QCOMPARE(owner.state, emptyState());
        QCOMPARE(owner.context.vars.pauseStart, std::optional<EpochMs>(start));
        owner.at(start + 90'000);
        owner.action("activateAssignable", {{"tno", "T1"}});
        QCOMPARE(owner.state.pauseDays, (DaySeconds{{"2026-03-10", 90}}));
    }

    void startUpDropsUndecidedTime()
    {
        TrackerState saved = logging();
        saved.idleDays = {{"2026-03-09", 1}};
        saved.awayDays = {{"2026-03-09", 2}};
        saved.pauseDays = {{"2026-03-09", 3}};
        saved.idleLive = 4;
        saved.pauseLive = 5;
        saved.away = true;
        const Context context = support::contextAt(localMs(2026, 3, 10, 8));
        Step step = startUp(saved, context);
        // Only the request survives: booked days, live seconds and the away flag are cleared. A
        // state saved as paused starts a new pause at the current time.
        QCOMPARE(*step.next, logging());
        QVERIFY(!step.vars.pauseStart);
        saved.paused = true;
        step = startUp(saved, context);
        QCOMPARE(step.vars.pauseStart, std::optional<EpochMs>(context.now));
    }

    void withLiveToday()
    {
        // The qualified name is needed because the test slot of the same name hides the function.
        // Live seconds are added to an existing entry, 5 + 7 = 12, or make a new one; zero adds
        // none.
        QCOMPARE(pendra::withLiveToday({{"2026-03-09", 5}}, 7, "2026-03-10"),
                 (DaySeconds{{"2026-03-09", 5}, {"2026-03-10", 7}}));
        QCOMPARE(pendra::withLiveToday({{"2026-03-10", 5}}, 7, "2026-03-10"), (DaySeconds{{"2026-03-10", 12}}));
        QCOMPARE(pendra::withLiveToday({}, 0, "2026-03-10"), DaySeconds{});
        QCOMPARE(SNOOZE_CHOICES, (std::array<int, 5>{5, 10, 20, 30, 60}));
    }
};

QTEST_GUILESS_MAIN(AccountingTest)
#include "tst_accounting.moc"
