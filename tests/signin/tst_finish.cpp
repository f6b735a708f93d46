/*
 * Checks how held time becomes worklog posts and what is left in the store afterwards, with the
 * dialog models working through the real client against a fake server. The server tests share one
 * course: sign in, start the store and wait for its load, script the server's answers, then press
 * a button of the dialog and wait for its done signal. Only then do they compare the posts the
 * server recorded with the requests and the history in the store. A tracker state that a test
 * prepares goes into the storage before the store starts, because it is read from there.
 */
#include <QtTest/QtTest>

#include "accessibility.h"
#include "app_fixture.h"
#include "core_support.h"
#include "live_backend.h"
#include "picker_model.h"
#include "send_model.h"
#include "signin_fixture.h"
#include "time_helpers.h"

using namespace pendra;

namespace {

// The worklog posts the fake server received, as JSON.
std::vector<Json> worklogPosts(const support::FakeKvarn& kvarn)
{
    // The path filter leaves out the other calls the server recorded. Posts it refused are kept,
    // so a failure and its retry count as two.
    std::vector<Json> posts;
    for (const auto& r : kvarn.requests)
        if (r.path == "/api/v1/worklogs")
            posts.push_back(Json::parse(r.body.toStdString()));
    return posts;
}

}  // namespace

class FinishTest : public QObject {
    Q_OBJECT
private slots:
    void figures_data()
    {
        // The first three columns go in, the last three are expected. Of 3600 held, a chosen 900
        // is 25 percent and discards 2700.
        QTest::addColumn<double>("held");
        QTest::addColumn<bool>("touched");
        QTest::addColumn<double>("chosen");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("discarded");
        // The chosen 0 is ignored here because nothing was touched. In "reset to nothing" the same
        // 0 is a real choice and discards everything.
        QTest::newRow("untouched follows the held time") << 3600.0 << false << 0.0 << 3600.0 << 100 << 0.0;
        QTest::newRow("a chosen part") << 3600.0 << true << 900.0 << 900.0 << 25 << 2700.0;
        // A choice above the held time is cut down to it: 900 of 600 gives 600, 100 percent and
        // nothing discarded, never a negative rest.
        QTest::newRow("more than is held") << 600.0 << true << 900.0 << 600.0 << 100 << 0.0;
        QTest::newRow("reset to nothing") << 600.0 << true << 0.0 << 0.0 << 0 << 600.0;
        // With nothing held the percentage is 0, so the division by the held time must not be
        // reached.
        QTest::newRow("nothing held") << 0.0 << false << 0.0 << 0.0 << 0 << 0.0;
    }
    void figures()
    {
        // QFETCH finds a column by its name and type, so a change to a column has to be made in
        // both functions.
        QFETCH(double, held);
        QFETCH(bool, touched);
        QFETCH(double, chosen);
        QFETCH(double, amount);
        QFETCH(int, percent);
        QFETCH(double, discarded);
        // The inner parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(finishFigures(held, touched, chosen), (FinishFigures{held, amount, percent, discarded}));
    }

    // Over the real server client: the server is asked first, the state changes only after it
    // accepted; a failure shows its message and a retry sends the same entries.
    void sendingToTheServer_data()
    {
        QTest::addColumn<bool>("finish");
        QTest::addColumn<double>("chosen");  // < 0: untouched
        QTest::addColumn<bool>("failFirst");
        QTest::addColumn<QString>("sentPerDay");  // "" when nothing is sent
        QTest::addColumn<double>("heldAfter");    // -1: archived
        // Half of 3600 is sent and the request stays, so the other 1800 is still held afterwards.
        QTest::newRow("send a part, keep the request") << false << 1800.0 << false << "1800" << 1800.0;
        QTest::newRow("send all, archive") << true << -1.0 << false << "3600" << -1.0;
        // Only the chosen 600 of 3600 is sent, in both attempts. The rest does not keep the
        // request out of the history.
        QTest::newRow("a failure, then the retry") << true << 600.0 << true << "600" << -1.0;
        QTest::newRow("archive without time") << true << 0.0 << false << "" << -1.0;
    }
    void sendingToTheServer()
    {
        QFETCH(bool, finish);
        QFETCH(double, chosen);
        QFETCH(bool, failFirst);
        QFETCH(QString, sentPerDay);
        QFETCH(double, heldAfter);

        support::SigninFixture f;
        support::valueOf(f.auth.ensureToken());
        LiveBackend backend(f.api);
        support::AppFixture app(&backend);
        // Taken once, so that the seeded time and the expected post name the same day.
        const std::string today = todayKey(nowMs());
        TrackerState s;
        s.requests = {support::request("a", 3600, "paused", today)};  // paused: the time stands still
        app.storage.entries[STATE_KEY] = serializeState(s);
        app.store.start();
        app.store.awaitLoad();

        // The scripted answers are used up in order: the first post gets the 500, the retry the
        // 204. The text in "detail" is what the dialog has to show.
        if (failFirst)
            f.kvarn.scripts["/api/v1/worklogs"] = {{500, R"({"detail":"Databáze neodpovídá"})"}, {204, {}}};
        else
            f.kvarn.scripts["/api/v1/worklogs"] = {{204, {}}};
        FinishModel dialog;
        dialog.takeParts(app.engine);
        dialog.setRequestId("a");
        QCOMPARE(dialog.keepLabel(), QString("Odeslat"));
        // A negative value leaves the dialog untouched, which sends the whole held time. Calling
        // choose(0) is different: it is a choice of no time and changes the label of the finish
        // button.
        if (chosen >= 0)
            dialog.choose(chosen);
        QCOMPARE(dialog.finishLabel(), QString(chosen == 0 ? "Archivovat bez času" : "Odeslat & Archivovat"));
        // The spy exists before the press, so a signal sent during the press itself is counted
        // too.
        QSignalSpy done(&dialog, &FinishModel::done);
        const auto press = [&] {
            finish ? dialog.sendAndFinish("Oprava filtru") : dialog.sendAndKeep("Oprava filtru");
        };

        press();
        if (failFirst) {
            QTRY_VERIFY(!dialog.runner()->sending());
            QCOMPARE(dialog.runner()->error(), QString("Databáze neodpovídá"));
            QCOMPARE(done.count(), 0);
            // The refused post took nothing from the held time, which is why the second press can
            // send the same amount.
            QCOMPARE(app.store.state().requests[0].held, 3600.0);
            press();
        }
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(dialog.runner()->error(), QString());

        const auto posts = worklogPosts(f.kvarn);
        // Without time to send, the dialog still reports done, but no post may have been made at
        // all, not even an empty one.
        if (sentPerDay.isEmpty()) {
            QVERIFY(posts.empty());
        } else {
            const Json expected = {
                {"entries",
                 {{{"tno", "Ta"}, {"perDay", {{today, sentPerDay.toDouble()}}}, {"note", "Oprava filtru"}}}}};
            // Both attempts must carry the same entries, so each post is compared, not just the
            // last.
            QCOMPARE(posts.size(), std::size_t(failFirst ? 2 : 1));
            for (const Json& post : posts)
                QCOMPARE(post, expected);
        }
        if (heldAfter < 0) {
            // An archived request may have left the list or still stand in it marked as
            // historical; either will do. The history must hold it exactly once.
            QVERIFY(app.store.state().requests.empty() || app.store.state().requests[0].isHistorical());
            QCOMPARE(app.store.state().history.size(), std::size_t(1));
        } else {
            QCOMPARE(app.store.state().requests[0].held, heldAfter);
        }
    }

    // The send dialog as a user works it: a divider moved, a slider moved, a row left out, sent;
    // the server refuses once (nothing changes, its message shows), then takes the same entries.
    void theSendDialogToTheServer()
    {
        support::SigninFixture f;
        support::valueOf(f.auth.ensureToken());
        LiveBackend backend(f.api);
        support::AppFixture app(&backend);
        const std::string today = todayKey(nowMs());
        TrackerState s;
        // Together 5400 seconds, so one percent of the bar is 54 seconds.
        s.requests = {support::request("a", 3600, "paused", today), support::request("b", 600, "paused", today),
                      support::request("c", 1200, "paused", today)};
        app.storage.entries[STATE_KEY] = serializeState(s);
        app.store.start();
        app.store.awaitLoad();
        f.kvarn.scripts["/api/v1/worklogs"] = {{503, R"({"title":"Služba nedostupná"})"}, {204, {}}};

        SplitBarModel bar;

        bar.takeParts(app.engine);
        // The divider between a and b moves 50 of 500 pixels, which is 10 percent, or 540 seconds
        // asked from b's 600.
        bar.beginDrag(0, 500);
        bar.drag(50);  // 10 points of the bar to the right
        // The pair takes the dividers as percentages of the whole: a ends at 3600 / 54 = 66.7 and
        // b at 4200 / 54 = 77.8. The expected times come from this function, so the test ties the
        // model to it and not to fixed numbers.
        const auto [heldA, heldB] = draggedPair(3600.0 / 54, 4200.0 / 54, 10, 5400);
        QTRY_COMPARE(app.store.state().requests[0].held, heldA);
        QCOMPARE(app.store.state().requests[1].held, heldB);

        SendModel dialog;

        dialog.takeParts(app.engine);
        dialog.choose("b", 30);
        // A row left out is neither posted nor changed: c keeps its 1200 and its status to the
        // end.
        dialog.setIncluded("c", false);
        QSignalSpy done(&dialog, &SendModel::done);
        dialog.sendAll(false, "Oprava filtru");
        QTRY_COMPARE(dialog.runner()->error(), QString("Služba nedostupná"));
        QCOMPARE(done.count(), 0);
        QCOMPARE(app.store.state().requests[0].held, heldA);
        dialog.sendAll(false, "Oprava filtru");
        QTRY_COMPARE(done.count(), 1);

        const Json expected = {{"entries",
                                {{{"tno", "Ta"}, {"perDay", {{today, heldA}}}, {"note", "Oprava filtru"}},
                                 {{"tno", "Tb"}, {"perDay", {{today, 30}}}, {"note", "Oprava filtru"}}}}};
        const auto posts = worklogPosts(f.kvarn);
        QCOMPARE(posts.size(), std::size_t(2));
        QCOMPARE(posts[0], expected);
        QCOMPARE(posts[1], expected);
        const auto& after = app.store.state().requests;
        // Both sent rows end at zero, even b, of which only 30 seconds were posted. Sending and
        // keeping in the finish dialog differs: there the part that was not sent stays held.
        QCOMPARE(after[0].held, 0.0);
        QCOMPARE(after[1].held, 0.0);
        QCOMPARE(after[2].held, 1200.0);
        QCOMPARE(after[2].status, std::string("paused"));
    }

    // "Vynulovat" and then "Odeslat & Archivovat": nothing goes to the server, the rows still go to
    // the history without their time.
    void resetThenArchiveSendsNothing()
    {
        support::SigninFixture f;
        support::valueOf(f.auth.ensureToken());
        LiveBackend backend(f.api);
        support::AppFixture app(&backend);
        TrackerState s;
        s.requests = {support::request("a", 3600, "paused"), support::request("b", 600, "paused")};
        app.storage.entries[STATE_KEY] = serializeState(s);
        app.store.start();
        app.store.awaitLoad();
        SendModel dialog;
        dialog.takeParts(app.engine);
        // Every row is now set to zero by choice, which is not the same as untouched rows, whose
        // whole time would be sent.
        dialog.resetAll();
        QCOMPARE(dialog.toSend(), QString("0:00"));
        QSignalSpy done(&dialog, &SendModel::done);
        dialog.sendAll(true, "nic");
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(worklogPosts(f.kvarn).empty());
        QCOMPARE(app.store.state().history.size(), std::size_t(2));
    }

    // A user's path: a plan item and a typed number activated in the picker, time running, then
    // the send dialog with a moved slider sends exactly what the user chose.
    void fromThePickerToTheServer()
    {
        support::SigninFixture f;
        support::valueOf(f.auth.ensureToken());
        LiveBackend backend(f.api);
        support::AppFixture app(&backend);
        app.store.start();
        app.store.awaitLoad();
        const std::string today = todayKey(nowMs());
        f.kvarn.scripts["/api/v1/assignable"] = {
            {200, QByteArray::fromStdString(
                      R"({"helpdesk":[],"plan":[{"tno":"T500","project":"Web B2C","desc":"Galerie","date":")" + today +
                      R"(","est":"2h"}]})")}};
        f.kvarn.scripts["/api/v1/subrequirements/T124720"] = {
            {200, R"({"tno":"T124720","subRequirementId":7,"requirementId":3,"requirementName":"Storno",)"
                  R"("projectName":"Portál","subRequirementName":"Analýza","resolved":false,"priority":"high"})"}};
        f.kvarn.scripts["/api/v1/worklogs"] = {{204, {}}};

        PickerModel picker;

        picker.takeParts(app.engine);
        picker.fetch();
        // The plan arrives after fetch() returns. Reading the first row before it is there would
        // go past the end of the list.
        QTRY_COMPARE(picker.planCount(), 1);
        const PickerRow item = picker.plan()->rows()[0].rows[0];
        picker.activate(item.tno, item.project, item.desc, false);
        // The number is picked out of the typed text and looked up on the server. The project name
        // checked below comes from that answer.
        picker.addByNumber("viz T124720");
        QTRY_COMPARE(app.store.state().requests.size(), std::size_t(2));
        QCOMPARE(app.store.state().requests[1].project, std::string("Portál"));

        // Time runs on both; then the send dialog.
        QTRY_VERIFY(app.store.state().requests[1].held >= 2);
        app.store.dispatch("togglePause");  // stands still from here, so the amounts are exact
        // Read after the pause, since the clock was running and the amount cannot be known
        // beforehand.
        const double heldA = app.store.state().requests[0].held;
        SendModel dialog;
        dialog.takeParts(app.engine);
        // The id was given when the item was added, so it is read from the store. At least 2
        // seconds are held, which makes 1 a true part.
        dialog.choose(QString::fromStdString(app.store.state().requests[1].id), 1);
        QSignalSpy done(&dialog, &SendModel::done);
        dialog.sendAll(true, "");
        QTRY_COMPARE(done.count(), 1);

        const auto posts = worklogPosts(f.kvarn);
        QCOMPARE(posts.size(), std::size_t(1));
        // An empty note leaves the "note" key out of the entry altogether.
        QCOMPARE(posts[0], (Json{{"entries",
                                  {{{"tno", "T500"}, {"perDay", {{today, heldA}}}},
                                   {{"tno", "T124720"}, {"perDay", {{today, 1}}}}}}}));
        QCOMPARE(app.store.state().history.size(), std::size_t(2));
    }
};

QTEST_MAIN(FinishTest)
#include "tst_finish.moc"
