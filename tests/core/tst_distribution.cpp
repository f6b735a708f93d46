/*
 * Checks the arithmetic that shares time among requests and days, and the moves between requests
 * and history. The functions under test take values and return new ones, so the tests compare
 * results with untouched inputs and need no clock or storage. Calculated seconds go through near,
 * which allows for rounding; lists that must come back unchanged are compared exactly. Several
 * slots bear the name of the function they test, and there the call needs the pendra:: prefix,
 * since the member would otherwise hide the function.
 */
#include "core_support.h"
#include "distribution.h"

using namespace pendra;
using support::request;

namespace {

// Keeps the order given, so expected lists must be written in date order to match the sorted
// results.
std::vector<DayWeight> days(std::initializer_list<std::pair<const char*, double>> list)
{
    std::vector<DayWeight> out;
    for (const auto& [date, weight] : list)
        out.push_back({date, weight});
    return out;
}

std::vector<double> helds(const Requests& requests)
{
    std::vector<double> out;
    for (const auto& r : requests)
        out.push_back(r.held);
    return out;
}

// Compares position by position within a millionth, since thirds and similar shares have no exact
// double. Lists of different length are never near.
bool near(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1e-6)
            return false;
    return true;
}

}  // namespace

// Registers the type with Qt's meta-type system, which addColumn and QFETCH use to carry it. It
// has to stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<std::string>)

class DistributionTest : public QObject {
    Q_OBJECT
private slots:
    // One second over three active requests gives 1/3 each; the paused request in between gets
    // nothing and keeps its 10.
    void splitTickSharesAmongActive()
    {
        const Requests list = {request("a", 0), request("b", 10, "paused"), request("c", 0), request("d", 0)};
        const Requests result = splitTick(list, 1, "2026-03-11");
        QVERIFY(near(helds(result), {1.0 / 3, 10, 1.0 / 3, 1.0 / 3}));
        // The tick's date joins the days of a request that received time, with weight 1 like the
        // day already there. The paused request gets no new day.
        QCOMPARE(result[0].days, days({{"2026-03-10", 1}, {"2026-03-11", 1}}));
        QCOMPARE(result[1].days, list[1].days);
        // Nothing to share returns the list as it was, and so does a list with no active request,
        // where there is nobody to divide by.
        QCOMPARE(splitTick(list, 0), list);
        QCOMPARE(splitTick({request("a", 1, "paused")}, 1), Requests{request("a", 1, "paused")});
    }

    void redistributeShare_data()
    {
        QTest::addColumn<std::vector<double>>("before");
        QTest::addColumn<double>("share");
        QTest::addColumn<std::vector<double>>("after");
        QTest::newRow("already at share")
            << std::vector<double>{100, 100, 200} << 0.25 << std::vector<double>{100, 100, 200};
        // The total is 400, so a gets 200. The other 200 are split 100 : 200 as before, giving
        // 66.67 and 133.33.
        QTest::newRow("half keeps proportions")
            << std::vector<double>{100, 100, 200} << 0.5 << std::vector<double>{200, 200.0 / 3, 400.0 / 3};
        // With the others at zero there are no proportions to keep, so the remaining 45 are
        // halved: 22.5 each.
        QTest::newRow("others empty share equally")
            << std::vector<double>{90, 0, 0} << 0.5 << std::vector<double>{45, 22.5, 22.5};
        QTest::newRow("share clamped to one")
            << std::vector<double>{10, 20, 30} << 1.5 << std::vector<double>{60, 0, 0};
        // A share below 0 counts as 0: a's 10 seconds go to the others in the ratio 20 : 30, so 60
        // becomes 24 and 36.
        QTest::newRow("share clamped to zero")
            << std::vector<double>{10, 20, 30} << -1.0 << std::vector<double>{0, 24, 36};
        QTest::newRow("nothing held") << std::vector<double>{0, 0} << 0.5 << std::vector<double>{0, 0};
        // A single request has no other to give time to, so it keeps its 50 whatever share is
        // asked.
        QTest::newRow("single request") << std::vector<double>{50} << 0.1 << std::vector<double>{50};
    }
    void redistributeShare()
    {
        QFETCH(std::vector<double>, before);
        QFETCH(double, share);
        QFETCH(std::vector<double>, after);
        Requests list;
        for (std::size_t i = 0; i < before.size(); ++i)
            list.push_back(request(std::string(1, char('a' + i)), before[i]));
        // The first request is "a", the one whose share is set; the total stays the same in every
        // row.
        QVERIFY(near(helds(pendra::redistributeShare(list, "a", share)), after));
        QCOMPARE(pendra::redistributeShare(list, "missing", share), list);
    }

    void setHeldAbsoluteClamps()
    {
        QCOMPARE(setHeldAbsolute(request("a", 100), 50).held, 50.0);
        QCOMPARE(setHeldAbsolute(request("a", 100), -5).held, 0.0);
        // The upper limit moves with the current value: at most 8 hours more than is held, here
        // 100 + 28800 = 28900 seconds. The lower limit is 0.
        QCOMPARE(setHeldAbsolute(request("a", 100), 1e9).held, 100.0 + 8 * 3600);
    }

    void spreadOverDays_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<std::vector<double>>("weights");
        QTest::addColumn<std::vector<double>>("hours");
        QTest::addColumn<bool>("exceeds");
        // With one day there is nowhere to move the 2 hours above the 8-hour cap. They stay on it
        // and the excess is reported, not dropped.
        QTest::newRow("one day over the cap")
            << 10 * 3600.0 << std::vector<double>{1} << std::vector<double>{10} << true;
        QTest::newRow("two equal days") << 10 * 3600.0 << std::vector<double>{1, 1} << std::vector<double>{5, 5}
                                        << false;
        // By weight it would be 9 and 3 hours. The first day stops at 8 and its extra hour goes to
        // the second, which makes 4.
        QTest::newRow("capped day overflows")
            << 12 * 3600.0 << std::vector<double>{3, 1} << std::vector<double>{8, 4} << false;
        // Weights that add up to 0 cannot be used as divisors, so the days share equally: 2 hours
        // over four days is half an hour each.
        QTest::newRow("weightless days share")
            << 2 * 3600.0 << std::vector<double>{0, 0, 0, 0} << std::vector<double>{0.5, 0.5, 0.5, 0.5} << false;
        // Two days can take 16 hours under the cap, so 20 hours must push a day over it and the
        // excess is reported.
        QTest::newRow("all full, rest over all")
            << 20 * 3600.0 << std::vector<double>{1, 0} << std::vector<double>{14, 6} << true;
        // A zero amount still yields an entry for each day, holding 0, and not an empty result.
        QTest::newRow("zero amount") << 0.0 << std::vector<double>{1, 2} << std::vector<double>{0, 0} << false;
        // Exactly 8 hours a day is still within the cap; only more than that exceeds it.
        QTest::newRow("exactly the cap") << 16 * 3600.0 << std::vector<double>{1, 1} << std::vector<double>{8, 8}
                                         << false;
    }
    void spreadOverDays()
    {
        QFETCH(double, amount);
        QFETCH(std::vector<double>, weights);
        QFETCH(std::vector<double>, hours);
        QFETCH(bool, exceeds);
        std::vector<DayWeight> list;
        // Each day gets a date of its own. Equal dates would fall together in the result and break
        // the size check.
        for (std::size_t i = 0; i < weights.size(); ++i)
            list.push_back({"2026-03-1" + std::to_string(i), weights[i]});
        const DaySeconds result = pendra::spreadOverDays(amount, list);
        QCOMPARE(result.size(), list.size());
        std::vector<double> got;
        for (const auto& day : list)
            got.push_back(result.at(day.date) / 3600);
        QVERIFY2(near(got, hours), QTest::toString(toJson(result)));
        QCOMPARE(exceedsDayCap(result), exceeds);
        // Capping and overflow only move time: the days must add up to the amount in every row,
        // even when the cap is exceeded.
        double total = 0;
        for (const auto& [date, seconds] : result)
            total += seconds;
        QVERIFY(std::abs(total - amount) < 1e-6);
    }

    // Without days the amount has nowhere to go and the result is empty. The longest day of an
    // empty result is 0, so no caller has to check first.
    void spreadOverNoDays()
    {
        QVERIFY(pendra::spreadOverDays(100, {}).empty());
        QCOMPARE(maxDaySeconds({}), 0.0);
    }

    void dayLists()
    {
        const auto list = days({{"2026-03-02", 1}, {"2026-03-04", 2}});
        // A new day gets the average of the existing weights, (1 + 2) / 2 = 1.5, and is inserted
        // in date order. A day already listed keeps its weight, and the first day of an empty list
        // gets 1.
        QCOMPARE(addDay(list, "2026-03-03"), days({{"2026-03-02", 1}, {"2026-03-03", 1.5}, {"2026-03-04", 2}}));
        QCOMPARE(addDay(list, "2026-03-04"), list);
        QCOMPARE(addDay({}, "2026-03-04"), days({{"2026-03-04", 1}}));
        QCOMPARE(removeDay(list, "2026-03-02"), days({{"2026-03-04", 2}}));
        QCOMPARE(toggleDayEntry(list, "2026-03-04"), days({{"2026-03-02", 1}}));
        QCOMPARE(toggleDayEntry(list, "2026-03-01"), days({{"2026-03-01", 1.5}, {"2026-03-02", 1}, {"2026-03-04", 2}}));
        // 0.2 - 0.25 would be negative, so the weight stops at its minimum of 0.1. A date that is
        // not listed changes nothing.
        QCOMPARE(adjustWeight(days({{"2026-03-02", 0.2}}), "2026-03-02", -0.25), days({{"2026-03-02", 0.1}}));
        QCOMPARE(adjustWeight(list, "2026-03-09", 1), list);
        QCOMPARE(equalizeWeights(list), days({{"2026-03-02", 1}, {"2026-03-04", 1}}));
    }

    // An even split of 90 would take 45 from each active request, but the first has only 10. The
    // missing 35 come from the second: 100 - 45 - 35 = 20.
    void subtractFromActive_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<std::vector<double>>("after");
        // Requests: active 10, active 100, paused 50.
        QTest::newRow("small request used up") << 90.0 << std::vector<double>{0, 20, 50};
        // The active requests hold 110 together. Both end at 0 and the rest of the 500 is dropped,
        // not taken from the paused one.
        QTest::newRow("more than all active") << 500.0 << std::vector<double>{0, 0, 50};
        QTest::newRow("even split") << 10.0 << std::vector<double>{5, 95, 50};
        QTest::newRow("nothing") << 0.0 << std::vector<double>{10, 100, 50};
    }
    void subtractFromActive()
    {
        QFETCH(double, amount);
        QFETCH(std::vector<double>, after);
        const Requests list = {request("a", 10), request("b", 100), request("c", 50, "paused")};
        QVERIFY(near(helds(pendra::subtractFromActive(list, amount)), after));
    }

    void addToActive()
    {
        const Requests list = {request("a", 10), request("b", 100), request("c", 50, "paused")};
        // 30 seconds over two active requests are 15 each, regardless of what they hold. A
        // negative amount is ignored, not subtracted.
        QVERIFY(near(helds(pendra::addToActive(list, 30)), {25, 115, 50}));
        QCOMPARE(pendra::addToActive(list, -5), list);
        QCOMPARE(pendra::addToActive({request("c", 50, "paused")}, 30), Requests{request("c", 50, "paused")});
    }

    // In each row logged, discarded and remaining seconds add up to the 100 held. The amount is
    // limited to the range 0 to 100, and keepRest decides whether the rest is discarded or stays
    // held.
    void commitRequest_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("keepRest");
        QTest::addColumn<double>("logged");
        QTest::addColumn<double>("discarded");
        QTest::addColumn<double>("heldAfter");
        QTest::newRow("more than held") << 150.0 << false << 100.0 << 0.0 << 0.0;
        QTest::newRow("part, rest discarded") << 40.0 << false << 40.0 << 60.0 << 0.0;
        QTest::newRow("part, rest kept") << 40.0 << true << 40.0 << 0.0 << 60.0;
        QTest::newRow("negative amount") << -10.0 << true << 0.0 << 0.0 << 100.0;
    }
    void commitRequest()
    {
        QFETCH(double, amount);
        QFETCH(bool, keepRest);
        QFETCH(double, logged);
        QFETCH(double, discarded);
        QFETCH(double, heldAfter);
        TrackedRequest r = request("a", 100);
        r.logged = 5;
        // Weights 1 and 3 split the logged time into a quarter and three quarters: 40 seconds
        // become 10 and 30, values a double holds exactly.
        r.days = days({{"2026-03-09", 1}, {"2026-03-10", 3}});
        const Commit preview = pendra::commitRequest(r, amount, keepRest);
        QCOMPARE(preview.result.logged, logged);
        QCOMPARE(preview.result.discarded, discarded);
        QCOMPARE(preview.result.perDay, (DaySeconds{{"2026-03-09", logged / 4}, {"2026-03-10", logged * 3 / 4}}));
        QCOMPARE(preview.request.held, heldAfter);
        QCOMPARE(preview.request.logged, 5 + logged);
        QCOMPARE(preview.request.days, r.days);
        // With a date given, the day list starts over with that day alone at weight 1; without one
        // it stays as it was.
        QCOMPARE(pendra::commitRequest(r, amount, keepRest, "2026-03-12").request.days, days({{"2026-03-12", 1}}));
    }

    void history()
    {
        TrackedRequest r = request("a", 0);
        r.task = "Úkol";
        r.logged = 30;
        const HistoryEntry entry = toHistoryEntry(r, "2026-03-10");
        // The request's task does not go into the history entry, though it is set here.
        QCOMPARE(entry, (HistoryEntry{"Ta", "Projekt a", "Požadavek a", std::nullopt, 30, "2026-03-10"}));

        const History before = {HistoryEntry{"Ta", "Old", "Old", "task kept", 10, "2026-01-01"},
                                HistoryEntry{"Tb", "B", "B", std::nullopt, 1, "2026-02-01"}};
        // The old "Ta" entry is replaced by a merged one at the end, behind "Tb". It has the new
        // names and date, 10 + 30 = 40 seconds, and the old task, since the new entry brings none.
        const History after = mergeHistory(before, entry);
        QCOMPARE(after,
                 (History{before[1], HistoryEntry{"Ta", "Projekt a", "Požadavek a", "task kept", 40, "2026-03-10"}}));
        QCOMPARE(mergeHistory({}, entry), History{entry});

        // On the way back the logged time is kept, while held time starts at 0, the days start at
        // the given date and the entry's "task kept" is not carried over.
        const TrackedRequest back = requestFromHistory(after[1], "id1", "2026-03-11");
        QCOMPARE(back.logged, 40.0);
        QCOMPARE(back.held, 0.0);
        QCOMPARE(back.task, std::optional<std::string>());
        QCOMPARE(back.days, days({{"2026-03-11", 1}}));
        QCOMPARE(back.status, std::string("active"));
        QCOMPARE(newRequest({"T1", "P", "D"}, "id2", "2026-03-11").logged, 0.0);
    }
};

QTEST_GUILESS_MAIN(DistributionTest)
#include "tst_distribution.moc"
