/*
 * Checks the saved text of the tracker state, and some smaller helpers next to it. The round-trip
 * tests write a state with serializeState and read it back along two paths: stateFromJson on a
 * parsed JSON value and readFast on the raw text. Rejected input is put through the same two
 * readers. The remaining tests cover how History copies share their entries, the shape of new ids
 * and the choice of request colours.
 */
#include <regex>
#include <set>

#include "core_support.h"
#include "simd_json.h"
#include "state.h"

using namespace pendra;

namespace {

// The fast reader that loads saved texts; it must read every text as the value reader does.
std::optional<TrackerState> readFast(const std::string& text)
{
    SimdParser parser;
    const auto root = parser.parse(text);
    // Text that does not parse and JSON that is not a state both end as nullopt, so a caller
    // cannot tell the two apart.
    return root ? stateFromFastJson(*root) : std::nullopt;
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data only fills the rows
// for the slot it is named after.
class StateTest : public QObject {
    Q_OBJECT
private slots:
    // The whole text is compared, so a new, renamed or reordered field shows up here. An unset
    // snooze is written as null, not left out.
    void emptyStateText()
    {
        QCOMPARE(serializeState(emptyState()),
                 std::string(R"({"requests":[],"history":[],"paused":false,"snoozeUntil":null,"idleDays":{},)"
                             R"("idleLive":0,"away":false,"awayDays":{},"pauseLive":0,"pauseDays":{}})"));
    }

    // Member order and number form both count: 1.0 / 3 keeps all the digits needed to read it
    // back, while 120 and 1773050000000.0 appear without a fraction or an exponent.
    void fieldOrderAndFractions()
    {
        TrackerState s;
        TrackedRequest r = support::request("a", 1.0 / 3);
        r.logged = 120;
        r.task = "Úkol";
        s.requests = {r};
        // The task is nullopt, so the expected text has no "task" key for this entry at all.
        s.history = {HistoryEntry{"T9", "P", "D", std::nullopt, 10.5, "2026-03-01"}};
        s.snoozeUntil = 1773050000000.0;
        s.pauseDays = {{"2026-03-09", 12.25}};
        const std::string text = serializeState(s);
        QCOMPARE(text,
                 std::string(R"({"requests":[{"id":"a","tno":"Ta","project":"Projekt a","desc":"Požadavek a",)"
                             R"("task":"Úkol","held":0.3333333333333333,"logged":120,"days":[{"date":"2026-03-10",)"
                             R"("weight":1}],"status":"active"}],"history":[{"tno":"T9","project":"P","desc":"D",)"
                             R"("logged":10.5,"completedDate":"2026-03-01"}],"paused":false,)"
                             R"("snoozeUntil":1773050000000,"idleDays":{},"idleLive":0,"away":false,)"
                             R"("awayDays":{},"pauseLive":0,"pauseDays":{"2026-03-09":12.25}})"));
        QCOMPARE(stateFromJson(Json::parse(text)), std::optional(s));
        QCOMPARE(readFast(text), std::optional(s));
    }

    // Goes from text to state and back to the same bytes, so the literal has to keep the writer's
    // own field order and number form.
    void historicalAndUnusualValuesSurvive()
    {
        // The history entry has an empty task and the request has none; the two must stay
        // different, or the text would not come back unchanged.
        const std::string text =
            R"({"requests":[{"id":"x","tno":"T1","project":"","desc":"","held":7.125,"logged":0,)"
            R"("days":[{"date":"2026-01-02","weight":0.1},{"date":"2026-01-03","weight":2.75}],"status":"historical"}],)"
            R"("history":[{"tno":"T2","project":"P","desc":"D","task":"","logged":0.5,"completedDate":"2025-12-31"}],)"
            R"("paused":true,"snoozeUntil":null,"idleDays":{"2026-01-02":5},"idleLive":3,"away":true,)"
            R"("awayDays":{"2026-01-01":1.5},"pauseLive":9,"pauseDays":{}})";
        const auto state = stateFromJson(Json::parse(text));
        QVERIFY(state);
        QCOMPARE(state->requests.at(0).status, std::string("historical"));
        QCOMPARE(serializeState(*state), text);
        QCOMPARE(readFast(text), state);
    }

    // The expected text comes from toJson(s).dump(), so the values are ones where two writers
    // could easily differ: very large and small numbers, 0.1 + 0.2, quotes, control characters and
    // characters outside ASCII.
    void directTextMatchesTheJsonValue()
    {
        TrackerState s;
        TrackedRequest r = support::request("a", 1e21);
        r.desc = "uvozovky \" lomítko \\ řádek\n tab\t \x01 € 😀";
        r.logged = 0.1 + 0.2;
        r.days = {{"2026-03-10", 0.1}, {"2026-03-11", 1.5}};
        // -0.0 == 0.0 holds for doubles, so a sign lost by one writer shows in the text
        // comparison, not in a comparison of the numbers.
        s.requests = {r, support::request("b", -0.0, "paused")};
        s.history = {HistoryEntry{"T9", "", "", "", 1.0 / 7, ""}};
        s.snoozeUntil = 1.5;
        s.awayDays = {{"2026-03-01", 3}, {"2026-02-28", 1e-7}};
        QCOMPARE(serializeState(s), toJson(s).dump());
        // A plain nlohmann::json sorts its object keys, so this read cannot depend on the order in
        // which the members were written.
        QCOMPARE(stateFromJson(nlohmann::json::parse(serializeState(s))), std::optional(s));
        QCOMPARE(readFast(serializeState(s)), std::optional(s));
    }

    void invalidTextStillGivesReadableJson()
    {
        TrackerState s;
        s.requests = {support::request("a", 1)};
        // The length is given as 9 bytes. \xff is never valid UTF-8, \xc3 lacks its second byte
        // because "(" follows, and \xed\xa0\x80 encodes a surrogate. One U+FFFD is expected for
        // each of these five bytes, with "(" and "z" kept.
        s.requests[0].project = std::string("ab\xff\xc3(\xed\xa0\x80z", 9);
        const std::string text = serializeState(s);
        const auto loaded = stateFromJson(nlohmann::json::parse(text));
        QVERIFY(loaded);
        QCOMPARE(loaded->requests[0].project, std::string("ab\uFFFD\uFFFD(\uFFFD\uFFFD\uFFFDz"));
        QCOMPARE(readFast(text), loaded);
    }

    // A request needs only its id and tno; whatever else is absent equals a default-constructed
    // member, and an absent task stays unset.
    void missingOptionalFieldsTakeDefaults()
    {
        const auto state = stateFromJson(Json::parse(R"({"requests":[{"id":"a","tno":"T1"}]})"));
        QVERIFY(state);
        TrackerState expected;
        TrackedRequest r;
        r.id = "a";
        r.tno = "T1";
        expected.requests = {r};
        QCOMPARE(*state, expected);
        QVERIFY(!state->requests[0].task);
    }

    // Every row is well-formed JSON, so the refusal has to come from the state readers. A field
    // that is present with the wrong type rejects the whole state instead of falling back to its
    // default.
    void notAState_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("array") << "[]";
        QTest::newRow("number") << "42";
        QTest::newRow("requests missing") << R"({"history":[]})";
        QTest::newRow("requests not a list") << R"({"requests":{}})";
        QTest::newRow("request not an object") << R"({"requests":[1]})";
        QTest::newRow("request without id") << R"({"requests":[{"tno":"T1"}]})";
        QTest::newRow("held as text") << R"({"requests":[{"id":"a","tno":"T1","held":"5"}]})";
        QTest::newRow("day without date") << R"({"requests":[{"id":"a","tno":"T1","days":[{"weight":1}]}]})";
        QTest::newRow("paused as number") << R"({"requests":[],"paused":0})";
        QTest::newRow("snooze as text") << R"({"requests":[],"snoozeUntil":"soon"})";
        QTest::newRow("day seconds as text") << R"({"requests":[],"idleDays":{"2026-01-01":"5"}})";
        QTest::newRow("history entry without tno") << R"({"requests":[],"history":[{"logged":5}]})";
    }
    void notAState()
    {
        QFETCH(QString, json);
        QVERIFY(!stateFromJson(Json::parse(json.toStdString())));
        QVERIFY(!readFast(json.toStdString()));
    }

    // Copies share the history until one changes it; the change never reaches the other copies.
    void historyIsCopiedOnlyWhenChanged()
    {
        const HistoryEntry t1{"T1", "P", "D", std::nullopt, 1, "2026-03-01"};
        const HistoryEntry t2{"T2", "P", "D", std::nullopt, 2, "2026-03-02"};
        const History original = {t1};
        History copy = original;
        // Compares addresses, because equal contents would not prove that the list is shared.
        QCOMPARE(&copy.entries(), &original.entries());

        // An erase that matches nothing must not detach the copy.
        copy.eraseIf([](const HistoryEntry& e) { return e.tno == "T404"; });
        QCOMPARE(&copy.entries(), &original.entries());

        copy.edit().push_back(t2);
        QCOMPARE(original.entries(), History::Entries{t1});
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(copy.entries(), (History::Entries{t1, t2}));
        QVERIFY(!(copy == original));
        copy.eraseIf([](const HistoryEntry& e) { return e.tno == "T2"; });
        // The two no longer share a list, yet they are equal again, since equality goes by
        // contents.
        QVERIFY(copy == original);
        QVERIFY(History() == History(History::Entries{}));
    }

    // The third group starts with the version digit 4 and the fourth with 8, 9, a or b, the
    // variant bits. The other 122 bits are random, so a repeat within 1000 ids points to a broken
    // generator.
    void newIdIsRandomVersion4Uuid()
    {
        const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
        std::set<std::string> seen;
        for (int i = 0; i < 1000; ++i) {
            const std::string id = newId();
            QVERIFY2(std::regex_match(id, uuid), id.c_str());
            seen.insert(id);
        }
        QCOMPARE(seen.size(), std::size_t(1000));
    }

    // Six colours repeat in both directions: 6 gives the colour of 0, and -7 + 12 = 5 gives that
    // of 5. A bare % is not enough, as -7 % 6 is -1 in C++.
    void requestColors_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("color");
        QTest::newRow("first") << 0 << "#3ddc84";
        QTest::newRow("wraps") << 6 << "#3ddc84";
        QTest::newRow("last") << 5 << "#34d3c0";
        QTest::newRow("not found") << -1 << "#34d3c0";
        QTest::newRow("far negative") << -7 << "#34d3c0";
    }
    void requestColors()
    {
        QFETCH(int, index);
        QFETCH(QString, color);
        QCOMPARE(QString::fromUtf8(requestColor(index).data(), qsizetype(requestColor(index).size())), color);
    }
};

QTEST_GUILESS_MAIN(StateTest)
#include "tst_state.moc"
