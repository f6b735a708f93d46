#include <QQuickItem>
#include <QtTest/QtTest>

#include "accessibility.h"
#include "app_fixture.h"
#include "window_actions.h"
#include "core_support.h"
#include "model_changes.h"
#include "send_model.h"
#include "time_helpers.h"

using namespace pendra;

class SendTest : public QObject {
    Q_OBJECT
private slots:
    // Must run before any window is made: the window tests find and press controls through Qt's
    // accessibility interfaces.
    void initTestCase() { QAccessible::setActive(true); }

    // Rows with time to send; an untouched row follows the running time, a chosen amount shrinks
    // only with the held time; excluded rows count in no sum.
    void figures_data()
    {
        // Each row holds two space-separated choices, for requests a (3600 s) and b (600 s) in
        // that order; the amounts column uses the same layout.
        QTest::addColumn<QString>("choices");  // per row: "-" untouched, a number, "x" excluded
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<double>("toSend");
        QTest::addColumn<double>("discarded");
        QTest::addColumn<int>("included");
        QTest::newRow("untouched rows send all") << "- -"
                                                 << "3600 600" << 4200.0 << 0.0 << 2;
        // Cutting a to 1200 sends 1200 + 600 = 1800 and discards the remaining 3600 − 1200 = 2400.
        QTest::newRow("a chosen amount") << "1200 -"
                                         << "1200 600" << 1800.0 << 2400.0 << 2;
        // An amount above the held time is limited to it, so 9000 counts as 3600 and nothing is
        // discarded.
        QTest::newRow("chosen above the held time") << "9000 -"
                                                    << "3600 600" << 4200.0 << 0.0 << 2;
        // An excluded row still shows its amount, but its 600 s are neither sent nor discarded.
        QTest::newRow("one excluded") << "- x"
                                      << "3600 600" << 3600.0 << 0.0 << 1;
        QTest::newRow("all excluded") << "x x"
                                      << "3600 600" << 0.0 << 0.0 << 0;
        // Zero is a choice, not an exclusion: both rows still count as included, and all 4200 s
        // are discarded.
        QTest::newRow("reset to nothing") << "0 0"
                                          << "0 0" << 0.0 << 4200.0 << 2;
    }
    void figures()
    {
        QFETCH(QString, choices);
        QFETCH(QString, amounts);
        QFETCH(double, toSend);
        QFETCH(double, discarded);
        QFETCH(int, included);
        // The last two requests are there to be left out. If the historical one slipped in, its 90
        // s would turn the 4200 of the untouched case into 4290.
        const std::vector<TrackedRequest> requests = {support::request("a", 3600), support::request("b", 600, "paused"),
                                                      support::request("h", 90, "historical"),
                                                      support::request("z", 0)};
        std::map<std::string, SendRowChoice> chosen;
        const QStringList given = choices.split(' ');
        for (int i = 0; i < 2; ++i) {
            const std::string id = i == 0 ? "a" : "b";
            // An untouched row gets no map entry at all, so sendFigures must treat a missing key
            // as the default choice. An excluded one keeps the other defaults and only drops
            // include.
            if (given[i] == "x")
                chosen[id].include = false;
            else if (given[i] != "-")
                chosen[id] = {true, true, given[i].toDouble()};
        }
        const SendFigures figures = sendFigures(requests, chosen);
        QCOMPARE(figures.rows.size(), std::size_t(2));  // neither the historical nor the empty one
        QCOMPARE(QString::number(figures.rows[0].amount) + ' ' + QString::number(figures.rows[1].amount), amounts);
        QCOMPARE(figures.toSend, toSend);
        QCOMPARE(figures.discarded, discarded);
        QCOMPARE(figures.included, included);
    }

    // The pair keeps its joint share; neither side goes below 3 points while the other has room.
    void dividerDrag_data()
    {
        QTest::addColumn<double>("moved");
        QTest::addColumn<double>("heldA");
        QTest::addColumn<double>("heldB");
        // Movement is in points of the total, results in seconds: 10 points of 1000 s are 100 s,
        // so 500 and 300 become 600 and 200.
        QTest::newRow("a little to the right") << 10.0 << 600.0 << 200.0;
        // The limit of 3 points is 30 s, which leaves 80 − 3 = 77 points, or 770 s, for the other
        // side.
        QTest::newRow("all the way right") << 500.0 << 770.0 << 30.0;
        QTest::newRow("all the way left") << -500.0 << 30.0 << 770.0;
    }
    void dividerDrag()
    {
        QFETCH(double, moved);
        QFETCH(double, heldA);
        QFETCH(double, heldB);
        // Shares 50 and 30 of a total of 1000 s.
        const auto [a, b] = draggedPair(50, 80, moved, 1000);
        QCOMPARE(a, heldA);
        QCOMPARE(b, heldB);
        QCOMPARE(a + b, 800.0);
    }

    // The send window: every opening is a fresh dialog; "Zahrnout vše" and "Vynulovat" by their names.
    void theWindowByItsNames()
    {
        support::AppFixture app;
        TrackerState s;
        s.requests = {support::request("a", 3600, "paused"), support::request("b", 600, "paused")};
        app.storage.entries[STATE_KEY] = serializeState(s);
        QStringList commands;
        for (const char* name : {"show_send", "hide_send"})
            app.desktop.on(name, [&commands, name] { commands << name; });
        app.store.start();
        app.store.awaitLoad();
        auto window = app.window(pendra::WindowId::Send);
        window->show();

        app.engine.windows().openSend();
        QTRY_COMPARE(commands, QStringList{"show_send"});
        QTRY_COMPARE(window->width(), 800);
        QCOMPARE(support::findAccessible(window.get(), "Zahrnout Projekt a", QAccessible::CheckBox).size(),
                 std::size_t(1));
        QVERIFY(support::press(window.get(), "Zahrnout vše", 0, QAccessible::CheckBox));
        QTRY_VERIFY(!support::findAccessible(window.get(), "Zahrnout vše", QAccessible::CheckBox)[0]->state().checked);
        QVERIFY(support::press(window.get(), "Zahrnout vše", 0, QAccessible::CheckBox));
        QVERIFY(support::press(window.get(), "Vynulovat"));
        QVERIFY(support::press(window.get(), "Zahrnout Projekt b", 0, QAccessible::CheckBox));
        QVERIFY(support::press(window.get(), "Zrušit"));
        QTRY_COMPARE(commands.last(), QString("hide_send"));

        app.engine.windows().openSend();  // fresh: everything included again
        QTRY_COMPARE(commands.count("show_send"), 2);
        QTRY_VERIFY(support::findAccessible(window.get(), "Zahrnout vše", QAccessible::CheckBox)[0]->state().checked);
    }

    // While time runs, a tick changes the figures of the rows and the bar but keeps their controls:
    // a slider or a divider being dragged is never taken from under the pointer. The shares move by
    // a fraction of a pixel a tick, which leaves the bar where it was drawn.
    void aTickKeepsTheControls()
    {
        support::AppFixture app;
        TrackerState s;
        s.requests = {support::request("a", 3600), support::request("b", 600)};
        app.storage.entries[STATE_KEY] = serializeState(s);
        for (const char* name : {"show_send", "hide_send"})
            app.desktop.on(name, [] {});
        app.store.start();
        app.store.awaitLoad();
        auto window = app.window(pendra::WindowId::Send);
        window->show();
        app.engine.windows().openSend();
        const QString divider = "Táhni pro ruční přesun nasbíraného času mezi sousedními požadavky";
        QTRY_COMPARE(support::findAccessible(window.get(), divider, QAccessible::Slider).size(), std::size_t(1));
        const auto controls = [&] {
            return std::vector<QObject*>{
                support::findAccessible(window.get(), divider, QAccessible::Slider)[0]->object(),
                support::findAccessible(window.get(), "Odeslat z Projekt a", QAccessible::Slider)[0]->object()};
        };
        const auto before = controls();
        const qreal dividerX = qobject_cast<QQuickItem*>(before[0])->x();
        auto* rows = support::objectUnder<SendModel>(window->contentItem())->rows();
        auto* segments = support::objectUnder<SplitBarModel>(window->contentItem())->segments();
        support::ModelChanges rowChanges(rows), segmentChanges(segments);
        // The store's own ticks; the first one also starts today's days.
        for (int tick = 0; tick < 2; ++tick) {
            rowChanges.clear();
            segmentChanges.clear();
            const double held = app.store.state().requests[0].held;
            QTRY_VERIFY(app.store.state().requests[0].held > held);
            QCoreApplication::processEvents();
        }
        QCOMPARE(controls(), before);
        QCOMPARE(qobject_cast<QQuickItem*>(before[0])->x(), dividerX);
        QCOMPARE(rowChanges.rowsMadeOrGone + segmentChanges.rowsMadeOrGone, 0);
        QVERIFY(QSet<int>({SendRows::HeldRole, SendRows::HeldTextRole, SendRows::AmountRole, SendRows::AmountTextRole,
                           SendRows::DiscardedTextRole})
                    .contains(rowChanges.roles));
        QVERIFY(QSet<int>({SplitSegments::StartRole, SplitSegments::ShareRole, SplitSegments::ShareTextRole})
                    .contains(segmentChanges.roles));
        QVERIFY(rowChanges.roles.contains(SendRows::HeldRole));
    }
};

// The window tests need a GUI application, which this main creates.
QTEST_MAIN(SendTest)
#include "tst_send.moc"
