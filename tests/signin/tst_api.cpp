#include <QtTest/QtTest>

#include "core_support.h"
#include "live_backend.h"
#include "memory_storage.h"
#include "name_refresh.h"
#include "signin_fixture.h"
#include "store.h"

using namespace pendra;
using support::failureOf;
using support::Scripted;

class ApiTest : public QObject {
    Q_OBJECT
private slots:
    void signsInAgainOnceAfter401()
    {
        support::SigninFixture f;
        f.kvarn.scripts["/api/v1/assignable"] = {{401, "{}"}, {200, R"({"helpdesk":[],"plan":[]})"}};
        const auto body = f.run(f.api.request("/api/v1/assignable"));
        QCOMPARE(*body, Json::parse(R"({"helpdesk":[],"plan":[]})"));
        std::vector<QByteArray> sent;
        for (const auto& r : f.kvarn.requests)
            if (r.path == "/api/v1/assignable")
                sent.push_back(r.authorization);
        QCOMPARE(sent, (std::vector<QByteArray>{"Bearer kvarn-token-1", "Bearer kvarn-token-2"}));
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");  // "" for success
        QTest::addColumn<int>("errorStatus");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("204") << 204 << QByteArray() << "" << 0 << "";
        QTest::newRow("problem with detail")
            << 422 << QByteArray(R"({"detail":"Den je uzavřen.","title":"T","code":"day_closed"})") << "Den je uzavřen."
            << 422 << "day_closed";
        QTest::newRow("title only") << 409 << QByteArray(R"({"title":"Conflict"})") << "Conflict" << 409 << "";
        QTest::newRow("not JSON") << 502 << QByteArray("<html>bad gateway</html>") << "HTTP 502" << 502 << "";
        QTest::newRow("401 twice") << 401 << QByteArray("{}") << "HTTP 401" << 401 << "";
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QFETCH(int, errorStatus);
        QFETCH(QString, errorCode);
        support::SigninFixture f;
        f.kvarn.scripts["/api/v1/worklogs"] = {{status, body}};
        try {
            const auto result = f.run(f.api.request("/api/v1/worklogs", "POST", Json{{"entries", Json::array()}}));
            QVERIFY(failure.isEmpty());
            QVERIFY(!result);
        } catch (const ApiError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), failure);
            QCOMPARE(e.status, errorStatus);
            QCOMPARE(e.code.value_or(""), errorCode);
        }
        QCOMPARE(f.kvarn.requests.back().contentType, QByteArray("application/json"));
    }

    void successThatIsNotJsonFails()
    {
        support::SigninFixture f;
        f.kvarn.scripts["/api/v1/assignable"] = {{200, "not json"}};
        QVERIFY(!failureOf(f.api.request("/api/v1/assignable")).isEmpty());
    }

    void submitSendsOnePostInOrder()
    {
        support::SigninFixture f;
        LiveBackend backend(f.api);
        f.kvarn.scripts["/api/v1/worklogs"] = {{204, {}}};
        f.run(backend.submit({{"T1", {{"2026-03-09", 1200.25}, {"2026-03-10", 0}}, 1200.25, "  Oprava filtru  "},
                              {"T2", {{"2026-03-10", 1.0 / 3}}, 1.0 / 3, "   "}}));
        std::vector<support::Recorded> posts;
        for (const auto& r : f.kvarn.requests)
            if (r.path == "/api/v1/worklogs")
                posts.push_back(r);
        QCOMPARE(posts.size(), std::size_t(1));
        QCOMPARE(
            Json::parse(posts[0].body.toStdString()),
            Json::parse(
                R"({"entries":[{"tno":"T1","perDay":{"2026-03-09":1200.25,"2026-03-10":0},"note":"Oprava filtru"},)"
                R"({"tno":"T2","perDay":{"2026-03-10":0.3333333333333333}}]})"));
        const std::size_t before = f.kvarn.requests.size();
        f.run(backend.submit({}));
        QCOMPARE(f.kvarn.requests.size(), before);  // nothing to send: no request
    }

    void lookupEncodesTheNumber()
    {
        support::SigninFixture f;
        LiveBackend backend(f.api);
        f.kvarn.scripts["/api/v1/subrequirements/T1%2F2%203"] = {
            {200, R"({"tno":"T1/2 3","subRequirementId":7,"requirementId":3,"requirementName":"R","projectName":"P",)"
                  R"("subRequirementName":"S","resolved":true,"priority":"high"})"}};
        const SubRequirement found = f.run(backend.lookupSubRequirement("T1/2 3"));
        QCOMPARE(found.projectName, std::string("P"));
        QCOMPARE(found.subRequirementId, 7.0);
        QVERIFY(found.resolved);
    }

    void nameRefresh()
    {
        support::SigninFixture f;
        support::MemoryStorage storage;
        TrackerState saved;
        saved.requests = {support::request("1", 0), support::request("2", 0, "paused"),
                          support::request("h", 0, "historical")};
        saved.requests[0].tno = "T1";
        saved.requests[1].tno = "T2";
        saved.history = {{"T3", "old", "old", std::nullopt, 1, addDays(todayKey(), -14)},
                         {"T4", "old", "old", std::nullopt, 1, addDays(todayKey(), -15)}};
        storage.entries[STATE_KEY] = serializeState(saved);
        Store store({storage});
        store.start();
        store.awaitLoad();
        LiveBackend backend(f.api);
        NameRefresher names(store, backend, f.auth);

        f.run(names.refreshNames("auto"));  // no token yet: never opens the browser
        QCOMPARE(f.browser.opened, 0);
        f.run(f.auth.ensureToken());

        const QByteArray named =
            R"({"tno":"X","projectName":"Nový projekt","requirementName":"Nový požadavek","subRequirementName":"Nový úkol"})";
        f.kvarn.scripts["/api/v1/subrequirements/T1"] = {{200, named}};
        f.kvarn.scripts["/api/v1/subrequirements/T2"] = {{500, R"({"detail":"boom"})"}};
        f.kvarn.scripts["/api/v1/subrequirements/T3"] = {{200, named}};
        f.kvarn.scripts["/api/v1/subrequirements/T4"] = {{200, named}};
        f.run(names.refreshNames("manual"));
        QStringList looked;
        for (const auto& r : f.kvarn.requests)
            if (r.path.startsWith("/api/v1/subrequirements/"))
                looked << r.path.section('/', -1);
        looked.sort();
        QCOMPARE(looked, (QStringList{"T1", "T2", "T3"}));  // 14 days ago is in, 15 is out
        QCOMPARE(store.state().requests[0].project, std::string("Nový projekt"));
        QCOMPARE(store.state().requests[1].project, std::string("Projekt 2"));  // its lookup failed
        QCOMPARE(store.state().history[0].task, std::optional<std::string>("Nový úkol"));
        QCOMPARE(store.state().history[1].project, std::string("old"));

        // Names that are all empty change nothing.
        f.kvarn.scripts["/api/v1/subrequirements/T1"] = {{200, R"({"projectName":"","requirementName":""})"}};
        const TrackerState before = store.state();
        f.run(names.refreshNames("auto"));
        QCOMPARE(store.state(), before);
        QVERIFY(!names.running());
    }
};

QTEST_MAIN(ApiTest)
#include "tst_api.moc"
